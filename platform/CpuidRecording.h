// Recorded processors: text files of CPUID answers, one leaf per line,
//
//     CPUID LLLLLLLL: EAX-EBX-ECX-EDX
//
// every number eight hexadecimal digits. Blank lines and lines that begin
// with '#' (comments) are allowed anywhere, and so is a UTF-8 byte-order mark
// at the start of the file; anything else is an error that names the file
// and the line, and so is a line longer than kMaxRecordingLine bytes and the
// line of a leaf past the first kMaxRecordingLeaves different ones. A file
// without a CPUID line is a processor without CPUID.
// When a leaf is listed twice the first answer wins, as a recording keeps the
// first answer it saw.
#pragma once

#include <istream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/Machine.h"

namespace quarzel {

// "NAME: reason" or "NAME:LINE: reason": the name as the user gave it, and
// the rest.
class RecordingError : public std::runtime_error {
 public:
  RecordingError(const std::string& name, const std::string& rest)
      : std::runtime_error(name + rest), name_(name), rest_(rest) {}
  const std::string& Name() const { return name_; }
  const std::string& Rest() const { return rest_; }

 private:
  std::string name_;
  std::string rest_;
};

// A CPUID line is 51 bytes; a comment may say more, but a line (its line feed
// not counted, nor the carriage return before it) of more than this many bytes
// is refused as soon as it is seen, whatever follows.
constexpr size_t kMaxRecordingLine = 4096;

// A processor answers a few dozen leaves, and --record writes at most 128; a
// file with more than this many different leaves is no recording, and is
// refused at the first line past them. So reading any file, however long,
// holds at most this many answers (a few hundred kilobytes) and one line.
constexpr size_t kMaxRecordingLeaves = 4096;

// nullopt: the recording has no CPUID line (a processor without CPUID).
using CpuidRecording = std::optional<std::map<uint32_t, CpuidAnswer>>;

// `name` is used in error messages, with line numbers counted from
// `firstLine`. Throws RecordingError.
CpuidRecording ParseCpuidRecording(std::istream& in, const std::string& name,
                                   uint64_t firstLine = 1);
// Throws RecordingError also when the file cannot be read or is not a
// regular file (see RecordingFile).
CpuidRecording ReadCpuidRecording(const std::string& path);

}  // namespace quarzel
