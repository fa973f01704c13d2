// Reading one logical processor's answers as the manuals say to: a leaf
// above the highest one its range states (leaf 0, 40000000h, 80000000h) is
// not there, whatever a recording holds for it (processors answer such
// questions with some other leaf's data).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/CpuidAnswers.h"

namespace quarzel {

// The answer to (leaf, subleaf), or zeros when the leaf is above its range's
// highest. The hypervisor's range counts only where leaf 1 says a hypervisor
// runs (ECX bit 31): on bare metal those leaves answer as another leaf does.
CpuidAnswer SupportedAnswer(const ProcessorAnswers& processor, uint32_t leaf, uint32_t subleaf = 0);

// Whether `leaf` is within its range's highest (as SupportedAnswer reads it).
bool HasLeaf(const ProcessorAnswers& processor, uint32_t leaf);

// Whether leaf 0 spells `vendor` ("GenuineIntel", "AuthenticAMD", ...).
bool HasVendor(const ProcessorAnswers& processor, std::string_view vendor);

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
