// The recording loader on arbitrary bytes. A file either loads whole, as its
// lines each read alone say (an answer, a section header, or nothing), or is
// refused at its first line that alone would be refused, or that holds the
// first answer or processor past a bound, with an error naming the file and
// that line. Never a crash, a hang or part of a table.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/CpuidRecording.h"

namespace {

using quarzel::CpuidAnswer;
using quarzel::CpuidQuestion;
using quarzel::CpuidRecording;
using quarzel::MachineAnswers;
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

// What line `number` does read alone: refused, an answer, a section header,
// or nothing (a blank line, a comment).
struct LineEffect {
  std::string error;
  std::optional<std::pair<CpuidQuestion, CpuidAnswer>> answer;
  std::optional<uint32_t> section;
};

// The processor a CPUID line after `line` answers for, when a header of
// processor `before` comes first.
uint32_t ProcessorAfter(const std::string& line, uint64_t number, uint32_t before) {
  std::istringstream in("------[ Logical CPU #" + std::to_string(before) + " ]------\n" + line +
                        "\nCPUID 00000000: 00000000-00000000-00000000-00000000\n");
  try {
    // The header is line number - 1, so that the line keeps its number.
    const CpuidRecording probe = ParseCpuidRecording(in, kName, number - 1);
    if (!probe || probe->size() != 1) Fail("a probe after a line gave no one processor");
    return probe->front().number;
  } catch (const RecordingError& error) {
    Fail(std::string("a line read alone is refused after a header: ") + error.what());
  }
}

LineEffect EffectOf(const std::string& line, uint64_t number) {
  LineEffect effect;
  std::istringstream in(line);
  try {
    const CpuidRecording alone = ParseCpuidRecording(in, kName, number);
    if (alone) {
      if (alone->size() != 1 || alone->front().number != 0 || alone->front().answers.size() != 1) {
        Fail("one line gave more than one answer, or another processor's");
      }
      effect.answer = *alone->front().answers.begin();
      return effect;
    }
  } catch (const RecordingError& error) {
    effect.error = error.what();
    return effect;
  }
  const uint32_t after7 = ProcessorAfter(line, number, 7);
  const uint32_t after8 = ProcessorAfter(line, number, 8);
  if (after7 == after8) {
    effect.section = after7;
  } else if (after7 != 7 || after8 != 8) {
    Fail("a line without an answer moved the answers to another processor");
  }
  return effect;
}

// The recording the lines' effects make, as the format says: answers go to
// the processor of the last header (0 before any), the first answer of a
// processor to a question wins, processors in the order of their first answer.
class Model {
 public:
  // What adding this answer would pass: empty, or the bound's message.
  std::string Add(const std::pair<CpuidQuestion, CpuidAnswer>& answer) {
    const auto [found, added] = index_.try_emplace(current_, processors_.size());
    if (added) {
      if (processors_.size() == quarzel::kMaxRecordingProcessors)
        return "too many logical processors";
      processors_.push_back({current_, {}});
    }
    auto& answers = processors_[found->second].answers;
    if (!answers.insert(answer).second) return {};
    if (answers.size() > quarzel::kMaxRecordingLeaves) return "too many leaves and subleaves";
    if (++total_ > quarzel::kMaxRecordingAnswers) return "too many answers";
    return {};
  }
  void Apply(const LineEffect& effect) {
    if (effect.section) current_ = *effect.section;
    if (effect.answer && !Add(*effect.answer).empty()) Fail("the file loaded past a bound");
  }
  CpuidRecording Result() const {
    if (processors_.empty()) return std::nullopt;
    return processors_;
  }

 private:
  MachineAnswers processors_;
  std::map<uint32_t, size_t> index_;
  uint32_t current_ = 0;
  size_t total_ = 0;
};

void CheckLoaded(const std::vector<std::string>& lines, const CpuidRecording& recording) {
  Model model;
  for (size_t i = 0; i < lines.size(); ++i) {
    const LineEffect effect = EffectOf(lines[i], i + 1);
    if (!effect.error.empty())
      Fail("the file loaded, but its line alone is refused: " + effect.error);
    model.Apply(effect);
  }
  if (recording != model.Result()) Fail("the table loaded is not the table of the file's lines");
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
  Model model;
  for (uint64_t i = 1; i < number; ++i) {
    const LineEffect effect = EffectOf(lines[i - 1], i);
    if (!effect.error.empty()) Fail("an earlier line is refused: " + message);
    model.Apply(effect);
  }
  const LineEffect named = EffectOf(lines[number - 1], number);
  if (named.answer) {
    const std::string bound = model.Add(*named.answer);
    if (bound.empty() || message.find(": " + bound) != colon) {
      Fail("refused at a line whose answer passes no bound, or another: " + message);
    }
    return;
  }
  if (named.error != message) {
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
