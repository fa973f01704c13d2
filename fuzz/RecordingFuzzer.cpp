// The recording loader on arbitrary bytes. A file either loads whole, every
// line of it as that line alone would load, or is refused at its first line
// that alone would be refused, or that holds the first leaf past the bound,
// with an error naming the file and that line. Never a crash, a hang or part
// of a table.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/CpuidRecording.h"

namespace {

using quarzel::CpuidRecording;
using quarzel::ParseCpuidRecording;
using quarzel::RecordingError;

constexpr char kName[] = "fuzz.txt";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "recording loader: %s\n", what.c_str());
  std::abort();
}

// The lines as the loader reads them: split at each line feed, the last one
// only when something follows it.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Line `number` alone: its leaf, nullopt for a blank line; the error
// message when it is refused.
struct OneLine {
  CpuidRecording leaf;
  std::string error;
};

OneLine LoadAlone(const std::string& line, uint64_t number) {
  std::istringstream in(line);
  OneLine result;
  try {
    result.leaf = ParseCpuidRecording(in, kName, number);
    if (result.leaf && result.leaf->size() != 1) Fail("one line gave more than one leaf");
  } catch (const RecordingError& error) {
    result.error = error.what();
  }
  return result;
}

void CheckLoaded(const std::vector<std::string>& lines, const CpuidRecording& recording) {
  std::map<uint32_t, quarzel::CpuidAnswer> expected;
  for (size_t i = 0; i < lines.size(); ++i) {
    const OneLine alone = LoadAlone(lines[i], i + 1);
    if (!alone.error.empty())
      Fail("the file loaded, but its line alone is refused: " + alone.error);
    if (alone.leaf) expected.emplace(*alone.leaf->begin());  // the first answer wins
  }
  if (expected.empty() ? recording.has_value() : recording != expected) {
    Fail("the table loaded is not the table of the file's lines");
  }
}

void CheckRefused(const std::vector<std::string>& lines, const std::string& message) {
  const std::string prefix = std::string(kName) + ":";
  const size_t colon = message.find(':', prefix.size());
  if (!message.starts_with(prefix) || colon == std::string::npos ||
      message.compare(colon, 2, ": ") != 0) {
    Fail("the error does not name the file and a line: " + message);
  }
  const std::string digits = message.substr(prefix.size(), colon - prefix.size());
  if (digits.empty() || digits.size() > 19 ||
      digits.find_first_not_of("0123456789") != digits.npos) {
    Fail("the error does not name a line: " + message);
  }
  const uint64_t number = std::stoull(digits);
  if (number < 1 || number > lines.size())
    Fail("the error names a line not in the file: " + message);
  std::map<uint32_t, quarzel::CpuidAnswer> before;
  for (uint64_t i = 1; i < number; ++i) {
    const OneLine alone = LoadAlone(lines[i - 1], i);
    if (!alone.error.empty()) Fail("an earlier line is refused: " + message);
    if (alone.leaf) before.emplace(*alone.leaf->begin());
  }
  if (message.ends_with(": too many leaves (more than " +
                        std::to_string(quarzel::kMaxRecordingLeaves) + " different ones)")) {
    const OneLine alone = LoadAlone(lines[number - 1], number);
    if (before.size() != quarzel::kMaxRecordingLeaves || !alone.leaf ||
        before.contains(alone.leaf->begin()->first)) {
      Fail("refused for too many leaves at a line that holds no leaf past the bound: " + message);
    }
    return;
  }
  if (LoadAlone(lines[number - 1], number).error != message) {
    Fail("the line named is not refused alone with the same error: " + message);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = Lines(bytes);
  std::istringstream in(bytes);
  try {
    CheckLoaded(lines, ParseCpuidRecording(in, kName));
  } catch (const RecordingError& error) {
    CheckRefused(lines, error.what());
  }
  return 0;
}
