#include "platform/CpuidRecording.h"

#include <algorithm>
#include <map>
#include <streambuf>
#include <string_view>

#include "platform/RecordingFile.h"

namespace quarzel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Takes `prefix` off the front of `text`, when `text` begins with it.
bool Consume(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Takes the blanks and tabs off the front of `text`; how many there were.
size_t ConsumeBlanks(std::string_view& text) {
  size_t count = 0;
  while (count < text.size() && IsBlank(text[count])) ++count;
  text.remove_prefix(count);
  return count;
}

// `text` whole as a hexadecimal number of one to eight digits.
bool ParseHex(std::string_view text, uint32_t& value) {
  if (text.empty() || text.size() > 8) return false;
  value = 0;
  for (char c : text) {
    uint32_t digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<uint32_t>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<uint32_t>(c - 'a' + 10);
    else
      return false;
    value = value << 4 | digit;
  }
  return true;
}

// Eight hexadecimal digits off the front of `text`.
bool ConsumeHex8(std::string_view& text, uint32_t& value) {
  if (text.size() < 8 || !ParseHex(text.substr(0, 8), value)) return false;
  text.remove_prefix(8);
  return true;
}

// The decimal digits off the front of `text` as a number; kNoNumber when
// there are none, kHugeNumber when they say more than 64 bits hold.
constexpr uint64_t kNoNumber = ~uint64_t{0};
constexpr uint64_t kHugeNumber = ~uint64_t{0} - 1;
uint64_t ConsumeDecimal(std::string_view& text) {
  size_t digits = 0;
  uint64_t value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    const auto digit = static_cast<uint64_t>(text[digits] - '0');
    value = value > (kHugeNumber - digit) / 10 ? kHugeNumber : value * 10 + digit;
    ++digits;
  }
  text.remove_prefix(digits);
  return digits == 0 ? kNoNumber : value;
}

// A processor number as the reader keeps it: kHugeNumber past 32 bits.
uint64_t ProcessorNumber(uint64_t number) {
  return number != kNoNumber && number > UINT32_MAX ? kHugeNumber : number;
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

struct RegisterLine {
  CpuidQuestion question;
  CpuidAnswer answer;
};

// "CPUID LLLLLLLL: EAX-EBX-ECX-EDX", with blanks or a tab in place of the
// colon too, then perhaps "[SL NN]" and notes in square brackets. Throws
// nothing: nullopt for anything else, a malformed subleaf marker too.
std::optional<RegisterLine> ParseRegisterLine(std::string_view text) {
  RegisterLine line;
  CpuidAnswer& answer = line.answer;
  if (!Consume(text, "CPUID ") || !ConsumeHex8(text, line.question.leaf)) return std::nullopt;
  Consume(text, ":");
  if (ConsumeBlanks(text) == 0 || !ConsumeHex8(text, answer.EAX) || !Consume(text, "-") ||
      !ConsumeHex8(text, answer.EBX) || !Consume(text, "-") || !ConsumeHex8(text, answer.ECX) ||
      !Consume(text, "-") || !ConsumeHex8(text, answer.EDX)) {
    return std::nullopt;
  }
  if (text.empty()) return line;
  if (ConsumeBlanks(text) == 0 || !text.starts_with('[')) return std::nullopt;
  if (Consume(text, "[SL ")) {
    const size_t close = text.find(']');
    if (close == std::string_view::npos ||
        !ParseHex(text.substr(0, close), line.question.subleaf)) {
      return std::nullopt;
    }
  }
  return line;  // the rest is notes
}

// The processor a section header names, numbered from 0: kNoNumber when
// `text` is no header, kHugeNumber when its number is past 32 bits (or 0
// where numbers begin at 1).
uint64_t ParseSectionHeader(std::string_view text) {
  // ------[ CPUID Registers / Logical CPU #N ]------ and ------[ Logical CPU #N ]------
  if (text.starts_with('-')) {
    while (Consume(text, "-")) {
    }
    if (!Consume(text, "[")) return kNoNumber;
    ConsumeBlanks(text);
    Consume(text, "CPUID Registers / ");
    if (!Consume(text, "Logical CPU #")) return kNoNumber;
    const uint64_t number = ConsumeDecimal(text);
    ConsumeBlanks(text);
    if (!Consume(text, "]") || !text.starts_with('-')) return kNoNumber;
    while (Consume(text, "-")) {
    }
    return text.empty() ? ProcessorNumber(number) : kNoNumber;
  }
  // CPU#000 AffMask: 0x0000000000000001
  if (Consume(text, "CPU#")) {
    const uint64_t number = ConsumeDecimal(text);
    if (ConsumeBlanks(text) == 0 || !Consume(text, "AffMask:") || ConsumeBlanks(text) == 0 ||
        !Consume(text, "0x") || text.empty() ||
        text.find_first_not_of("0123456789ABCDEFabcdef") != std::string_view::npos) {
      return kNoNumber;
    }
    return ProcessorNumber(number);
  }
  // CPUID Registers (CPU #1): and CPUID Registers (CPU #2 Virtual):
  if (Consume(text, "CPUID Registers (CPU #")) {
    const uint64_t number = ConsumeDecimal(text);
    Consume(text, " Virtual");
    if (text != "):" || number == kNoNumber) return kNoNumber;
    return number == 0 ? kHugeNumber : ProcessorNumber(number - 1);
  }
  return kNoNumber;
}

// The next line of `in`, without its line feed, in `line`; false at the end.
// A line longer than kMaxRecordingLine is refused before more of it is read;
// the carriage return of a CR LF line end is not counted.
bool NextLine(std::streambuf& in, std::string& line, const std::string& name, uint64_t number) {
  using Traits = std::streambuf::traits_type;
  line.clear();
  for (int c = in.sbumpc(); c != Traits::eof(); c = in.sbumpc()) {
    if (c == '\n') return true;
    if (line.size() == kMaxRecordingLine) {
      if (c == '\r' && (in.sgetc() == '\n' || in.sgetc() == Traits::eof())) {
        in.sbumpc();
        return true;
      }
      throw RecordingError(name, ":" + std::to_string(number) + ": line too long (more than " +
                                     std::to_string(kMaxRecordingLine) + " bytes)");
    }
    line.push_back(static_cast<char>(c));
  }
  return !line.empty();
}

// The file's bytes in blocks, for the line reader.
class FileBuffer : public std::streambuf {
 public:
  explicit FileBuffer(RecordingFile& file) : file_(file) {}

 protected:
  int_type underflow() override {
    const size_t got = file_.Read(block_, sizeof block_);
    if (got == 0) return traits_type::eof();
    setg(block_, block_, block_ + got);
    return traits_type::to_int_type(block_[0]);
  }

 private:
  RecordingFile& file_;
  char block_[65536];
};

// The answers accepted so far, within the bounds.
class RecordingReader {
 public:
  explicit RecordingReader(const std::string& name) : name_(name) {}

  [[noreturn]] void Error(uint64_t line, const std::string& words) const {
    throw RecordingError(name_, ":" + std::to_string(line) + ": " + words);
  }

  void Add(uint64_t line, uint32_t number, const RegisterLine& read) {
    const auto [found, added] = index_.try_emplace(number, processors_.size());
    if (added) {
      if (processors_.size() == kMaxRecordingProcessors) {
        Error(line, "too many logical processors (more than " +
                        std::to_string(kMaxRecordingProcessors) + ")");
      }
      processors_.push_back({number, {}});
    }
    ProcessorAnswers& processor = processors_[found->second];
    // The first answer to a question wins.
    if (!processor.answers.emplace(read.question, read.answer).second) return;
    if (processor.answers.size() > kMaxRecordingLeaves) {
      Error(line, "too many leaves and subleaves for logical processor " + std::to_string(number) +
                      " (more than " + std::to_string(kMaxRecordingLeaves) + " different ones)");
    }
    if (++answers_ > kMaxRecordingAnswers) {
      Error(line,
            "too many answers (more than " + std::to_string(kMaxRecordingAnswers) + " in all)");
    }
  }

  CpuidRecording Result() {
    if (processors_.empty()) return std::nullopt;
    return std::move(processors_);
  }

 private:
  const std::string& name_;
  MachineAnswers processors_;
  std::map<uint32_t, size_t> index_;  // processor number to its place in processors_
  size_t answers_ = 0;
};

}  // namespace

CpuidRecording ParseCpuidRecording(std::istream& in, const std::string& name, uint64_t firstLine) {
  RecordingReader reader(name);
  uint32_t processor = 0;  // the section's, 0 before the first
  std::string line;
  // 64 bits: a file of more than 2^31 lines must not turn the count negative.
  uint64_t number = firstLine - 1;
  std::streambuf& bytes = *in.rdbuf();
  while (NextLine(bytes, line, name, number + 1)) {
    ++number;
    std::string_view text = TrimRight(line);
    // Some Windows editors begin a text file with a UTF-8 byte-order mark.
    if (number == 1 && text.starts_with(kByteOrderMark)) {
      text.remove_prefix(kByteOrderMark.size());
    }
    // Blank lines and comments ("# recorded on ...") carry no answer.
    if (text.starts_with('#') || text.find_first_not_of(" \t") == std::string_view::npos) {
      continue;
    }
    if (const std::optional<RegisterLine> read = ParseRegisterLine(text)) {
      reader.Add(number, processor, *read);
      continue;
    }
    const uint64_t header = ParseSectionHeader(text);
    if (header == kHugeNumber) {
      reader.Error(number, "no logical processor number from 0 to " + std::to_string(UINT32_MAX));
    }
    if (header == kNoNumber) {
      reader.Error(number,
                   "not a line of the form \"CPUID LLLLLLLL: EAX-EBX-ECX-EDX\" nor a section "
                   "header such as \"------[ Logical CPU #0 ]------\"");
    }
    processor = static_cast<uint32_t>(header);
  }
  return reader.Result();
}

CpuidRecording ReadCpuidRecording(const std::string& path) {
  RecordingFile file(path);
  FileBuffer buffer(file);
  std::istream in(&buffer);
  return ParseCpuidRecording(in, path);
}

}  // namespace quarzel
