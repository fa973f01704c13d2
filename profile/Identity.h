// Which of its vendor's designs a processor is, as leaf 1 and the brand
// string of leaves 80000002-80000004 say.
#pragma once

#include <cstdint>
#include <string>

#include "platform/CpuidAnswers.h"

namespace quarzel {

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

// The brand string of leaves 80000002-80000004 without leading blanks; empty
// where the processor has none.
std::string BrandStringOf(const ProcessorAnswers& processor);

}  // namespace quarzel
