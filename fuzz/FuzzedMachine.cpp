/*
 * Turns fuzzer bytes into per-processor CPUID tables and such tables back into bytes.
 * DecodeMachine accepts input of any length and ignores what does not fill an answer;
 * EncodeMachine leaves out what the layout cannot hold. LeafOf and SelectorOf must stay inverses,
 * as must Word and PutWord, or seeds would decode to other machines than were recorded.
 */
#include "fuzz/FuzzedMachine.h"

#include <algorithm>
#include <optional>

namespace quarzel::fuzz {

namespace {

constexpr size_t kAnswerSize = 19;

// The leaf a selector byte asks, and back.
uint32_t LeafOf(uint8_t selector) {
  if (selector < 0x40) return selector;
  if (selector < 0x80) return 0x40000000u + (selector - 0x40u);
  return 0x80000000u + (selector - 0x80u);
}

std::optional<uint8_t> SelectorOf(uint32_t leaf) {
  if (leaf < 0x40) return static_cast<uint8_t>(leaf);
  // Unsigned subtraction wraps, so one comparison checks both ends of the range: leaf 0x40 gives
  // 0xC0000040 here and fails.
  if (leaf - 0x40000000u < 0x40) return static_cast<uint8_t>(0x40 + (leaf - 0x40000000u));
  if (leaf - 0x80000000u < 0x80) return static_cast<uint8_t>(0x80 + (leaf - 0x80000000u));
  return std::nullopt;
}

uint32_t Word(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

void PutWord(std::string& out, uint32_t value) {
  for (int byte = 0; byte < 4; ++byte) out.push_back(static_cast<char>(value >> (8 * byte)));
}

}  // namespace

MachineAnswers DecodeMachine(const uint8_t* data, size_t size) {
  if (size == 0) return {};
  MachineAnswers machine(data[0]);
  for (size_t i = 0; i < machine.size(); ++i) machine[i].number = static_cast<uint32_t>(i);
  // Without processors the modulo below would divide by zero. An incomplete last answer is
  // dropped: 25 bytes hold one answer, at 1 to 19.
  for (size_t at = 1; !machine.empty() && at + kAnswerSize <= size; at += kAnswerSize) {
    const uint8_t* answer = data + at;
    const CpuidAnswer registers{Word(answer + 3), Word(answer + 7), Word(answer + 11),
                                Word(answer + 15)};
    machine[answer[0] % machine.size()].answers.emplace(CpuidQuestion{LeafOf(answer[1]), answer[2]},
                                                        registers);
  }
  return machine;
}

std::string EncodeMachine(const MachineAnswers& machine) {
  // The count must fit one byte; 256 would be written as 0 and decode to no processors.
  const size_t count = std::min<size_t>(machine.size(), 255);
  std::string out(1, static_cast<char>(count));
  for (size_t index = 0; index < count; ++index) {
    for (const auto& [question, answer] : machine[index].answers) {
      const std::optional<uint8_t> selector = SelectorOf(question.leaf);
      if (!selector || question.subleaf > 0xFF) continue;
      // Writes the position, not the recorded processor number, since decoding numbers processors
      // by position.
      out += {static_cast<char>(index), static_cast<char>(*selector),
              static_cast<char>(question.subleaf)};
      for (const uint32_t value : {answer.EAX, answer.EBX, answer.ECX, answer.EDX}) {
        PutWord(out, value);
      }
    }
  }
  return out;
}

}  // namespace quarzel::fuzz
