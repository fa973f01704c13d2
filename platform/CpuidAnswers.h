// CPUID answers by leaf and subleaf: of one logical processor, and of every
// logical processor of a machine. Recordings hold them, the simulated and
// replayed machines answer from them, and the decoders of today's processors
// read them, so that decoding never needs a live processor.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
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
};

// Every logical processor that answered, the first one first.
using MachineAnswers = std::vector<ProcessorAnswers>;

}  // namespace quarzel
