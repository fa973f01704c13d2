// Recorded processors: text files of CPUID answers, one leaf per line,
//
//     CPUID LLLLLLLL: EAX-EBX-ECX-EDX
//
// every number eight hexadecimal digits. Blank lines and lines that begin
// with '#' (comments) are allowed anywhere, and so is a UTF-8 byte-order mark
// at the start of the file; anything else is an error that names the file
// and the line. A file without a CPUID line is a processor without CPUID.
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

class RecordingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// nullopt: the recording has no CPUID line (a processor without CPUID).
using CpuidRecording = std::optional<std::map<uint32_t, CpuidAnswer>>;

// `name` is used in error messages, with line numbers counted from
// `firstLine`. Throws RecordingError.
CpuidRecording ParseCpuidRecording(std::istream& in, const std::string& name,
                                   uint64_t firstLine = 1);
// Throws RecordingError also when the file cannot be read.
CpuidRecording ReadCpuidRecording(const std::string& path);

}  // namespace quarzel
