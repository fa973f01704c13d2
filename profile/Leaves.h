// Reading the fields of one logical processor's answers.
#pragma once

#include <cstdint>

#include "platform/CpuidAnswers.h"

namespace quarzel {

// The answer to (leaf, subleaf) where the processor answers that leaf (see
// Answers in profile/Identity.h), zeros elsewhere. The hypervisor's leaves
// 40000000h on count only where leaf 1 says a hypervisor runs (ECX bit 31):
// on bare metal they answer as another leaf does.
CpuidAnswer SupportedAnswer(const ProcessorAnswers& processor, uint32_t leaf, uint32_t subleaf = 0);

// Bits [first + width - 1 : first] of `value`.
constexpr uint32_t Bits(uint32_t value, unsigned first, unsigned width) {
  return (value >> first) & (width >= 32 ? ~0u : (1u << width) - 1);
}

// The exponent of the smallest power of two not below `count` (0 for 0 and 1).
constexpr unsigned CeilLog2(uint64_t count) {
  unsigned order = 0;
  while (order < 64 && (uint64_t{1} << order) < count) ++order;
  return order;
}

}  // namespace quarzel
