// Who made a processor and which of its designs it is, as leaf 0, leaf 1 and
// the brand string of leaves 80000002-80000004 say: what the decoders of
// today's processors branch on.
#pragma once

#include <cstdint>
#include <string>

#include "platform/CpuidAnswers.h"

namespace quarzel {

// The twelve characters of leaf 0 (EBX, EDX, ECX); NUL bytes kept.
std::string VendorIdOf(const ProcessorAnswers& processor);

// Leaf 1's signature with the extended fields folded in as the vendors' manuals
// say (Intel SDM vol. 2A, CPUID leaf 01H; AMD APM vol. 3, CPUID Fn0000_0001_EAX):
// the extended family is added to a base family of 15, and the extended model
// is the model's high nibble from base family 6 on (Intel uses it in families
// 6 and 15, AMD in 15, Zhaoxin in 7; the others leave it 0).
struct Signature {
  uint32_t family = 0;
  uint32_t model = 0;
  uint32_t stepping = 0;
};
Signature SignatureOf(const ProcessorAnswers& processor);

// Whether the leaf lies within the range its processor answers: the basic
// leaves up to leaf 0's EAX, the extended ones up to 80000000's (where that
// answers in its own range at all: some older processors answer unrelated
// data there) and Centaur's C0000000 range likewise. A leaf past its range
// answers whatever the processor repeats there, so nothing is read from it.
bool Answers(const ProcessorAnswers& processor, uint32_t leaf);

// The brand string of leaves 80000002-80000004 without leading blanks; empty
// where the processor has none.
std::string BrandStringOf(const ProcessorAnswers& processor);

}  // namespace quarzel
