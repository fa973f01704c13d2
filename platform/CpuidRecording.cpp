#include "platform/CpuidRecording.h"

#include <streambuf>
#include <string_view>

#include "platform/RecordingFile.h"

namespace quarzel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool ParseHex8(std::string_view text, uint32_t& value) {
  if (text.size() != 8) return false;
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

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// "CPUID LLLLLLLL: EAX-EBX-ECX-EDX"
bool ParseLine(std::string_view line, uint32_t& leaf, CpuidAnswer& answer) {
  constexpr std::string_view kPrefix = "CPUID ";
  constexpr size_t kLength = 6 + 8 + 2 + 4 * 8 + 3;
  if (line.size() != kLength || line.substr(0, kPrefix.size()) != kPrefix) return false;
  if (line.substr(14, 2) != ": " || line[24] != '-' || line[33] != '-' || line[42] != '-') {
    return false;
  }
  return ParseHex8(line.substr(6, 8), leaf) && ParseHex8(line.substr(16, 8), answer.EAX) &&
         ParseHex8(line.substr(25, 8), answer.EBX) && ParseHex8(line.substr(34, 8), answer.ECX) &&
         ParseHex8(line.substr(43, 8), answer.EDX);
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

}  // namespace

CpuidRecording ParseCpuidRecording(std::istream& in, const std::string& name, uint64_t firstLine) {
  std::map<uint32_t, CpuidAnswer> leaves;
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
    // Blank lines and comments ("# recorded on ...") carry no leaf.
    if (text.starts_with('#') || text.find_first_not_of(" \t") == std::string_view::npos) {
      continue;
    }
    uint32_t leaf = 0;
    CpuidAnswer answer;
    if (!ParseLine(text, leaf, answer)) {
      throw RecordingError(name,
                           ":" + std::to_string(number) +
                               ": not a line of the form \"CPUID LLLLLLLL: EAX-EBX-ECX-EDX\"");
    }
    // The first answer for a leaf wins.
    if (leaves.emplace(leaf, answer).second && leaves.size() > kMaxRecordingLeaves) {
      throw RecordingError(name, ":" + std::to_string(number) + ": too many leaves (more than " +
                                     std::to_string(kMaxRecordingLeaves) + " different ones)");
    }
  }
  if (leaves.empty()) return std::nullopt;
  return leaves;
}

CpuidRecording ReadCpuidRecording(const std::string& path) {
  RecordingFile file(path);
  FileBuffer buffer(file);
  std::istream in(&buffer);
  return ParseCpuidRecording(in, path);
}

}  // namespace quarzel
