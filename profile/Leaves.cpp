#include "profile/Leaves.h"

#include "profile/Identity.h"

namespace quarzel {

namespace {

constexpr uint32_t kHypervisorRange = 0x40000000;
constexpr uint32_t kHypervisorPresent = 1u << 31;  // leaf 1 ECX

}  // namespace

CpuidAnswer SupportedAnswer(const ProcessorAnswers& processor, uint32_t leaf, uint32_t subleaf) {
  if ((leaf & 0xF0000000) == kHypervisorRange && !(processor.Ask(1).ECX & kHypervisorPresent))
    return {};
  return Answers(processor, leaf) ? processor.Ask(leaf, subleaf) : CpuidAnswer{};
}

}  // namespace quarzel
