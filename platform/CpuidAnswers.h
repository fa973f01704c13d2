// CPUID answers by leaf and subleaf: of one logical processor, and of every
// logical processor of a machine. Recordings hold them, the simulated and
// replayed machines answer from them, and the decoders of today's processors
// read them, so that decoding never needs a live processor.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Machine.h"

namespace quarzel {

// One question to the processor: EAX holds the leaf, ECX the subleaf.
struct CpuidQuestion {
  uint32_t leaf = 0;
  uint32_t subleaf = 0;
  auto operator<=>(const CpuidQuestion&) const = default;
};

// What one logical processor answered. A question it holds no answer to is
// answered with zeros, as a recording that does not list a leaf is read.
struct ProcessorAnswers {
  uint32_t number = 0;  // the operating system's number for this logical processor
  std::map<CpuidQuestion, CpuidAnswer> answers;

  CpuidAnswer Ask(uint32_t leaf, uint32_t subleaf = 0) const {
    auto found = answers.find({leaf, subleaf});
    return found == answers.end() ? CpuidAnswer{} : found->second;
  }
  bool operator==(const ProcessorAnswers&) const = default;
};

// Every logical processor that answered, the first one first.
using MachineAnswers = std::vector<ProcessorAnswers>;

// Four characters of a register, least significant byte first; a zero byte
// gives a NUL, so that a vendor id never ends early.
inline std::string RegisterToText(uint32_t value) {
  std::string text;
  for (int shift = 0; shift < 32; shift += 8) {
    text.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
  return text;
}

// The twelve bytes of the vendor id in leaf 0's answer: EBX, EDX, ECX.
inline std::string VendorIdText(const CpuidAnswer& leaf0) {
  return RegisterToText(leaf0.EBX) + RegisterToText(leaf0.EDX) + RegisterToText(leaf0.ECX);
}

}  // namespace quarzel
