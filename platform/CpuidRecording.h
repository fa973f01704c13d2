// Recorded processors: text files of CPUID answers, one line per leaf and
// subleaf,
//
//     CPUID LLLLLLLL: EAX-EBX-ECX-EDX [SL NN] [a note]
//
// every number eight hexadecimal digits; blanks or a tab may stand for the
// colon. `[SL NN]` right after the registers is the subleaf (hexadecimal), a
// line without it subleaf 0; any other bracketed text after the registers is
// a note and ignored. The logical processors of a machine each have their
// own section, headed in one of the spellings of the public dumps:
//
//     ------[ CPUID Registers / Logical CPU #N ]------
//     ------[ Logical CPU #N ]------
//     CPU#NNN AffMask: 0x0000000000000001
//     CPUID Registers (CPU #N):            (numbered from 1; "CPU #N Virtual"
//                                           for a hyperthread)
//
// Lines before the first header belong to logical processor 0; so does a file
// without headers, as recordings were before there were sections. A section
// whose number was seen before adds to that processor.
//
// Blank lines and lines that begin with '#' (comments) are allowed anywhere,
// and so is a UTF-8 byte-order mark at the start of the file; anything else is
// an error that names the file and the line, and so is a line longer than
// kMaxRecordingLine bytes and the line of an answer past the bounds below.
// A file without a CPUID line is a processor without CPUID.
// When a processor lists a leaf and subleaf twice the first answer wins, as a
// recording keeps the first answer it saw.
#pragma once

#include <istream>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/CpuidAnswers.h"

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

// A processor answers a few dozen leaves, or a few hundred answers counting
// their subleaves; a file with more than kMaxRecordingLeaves different leaves
// and subleaves for one logical processor, more than kMaxRecordingAnswers
// answers in all or more than kMaxRecordingProcessors logical processors is
// no recording, and is refused at the first line past the bound. The bounds
// fit a server of 1,024 logical processors with 256 answers each. Reading
// any file, however long, holds one line and what was accepted: at most
// kMaxRecordingAnswers answers of about 64 bytes each (16 MiB with their
// tree nodes) and kMaxRecordingProcessors processors of about 150 bytes.
constexpr size_t kMaxRecordingLeaves = 4096;
constexpr size_t kMaxRecordingAnswers = 1024 * 256;
constexpr size_t kMaxRecordingProcessors = 4096;

// Every logical processor with an answer, in the order of their first
// answers in the file; nullopt: the recording has no CPUID line (a processor
// without CPUID).
using CpuidRecording = std::optional<MachineAnswers>;

// `name` is used in error messages, with line numbers counted from
// `firstLine`. Throws RecordingError.
CpuidRecording ParseCpuidRecording(std::istream& in, const std::string& name,
                                   uint64_t firstLine = 1);
// Throws RecordingError also when the file cannot be read or is not a
// regular file (see RecordingFile).
CpuidRecording ReadCpuidRecording(const std::string& path);

}  // namespace quarzel
