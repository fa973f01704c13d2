#include "profile/Leaves.h"

namespace quarzel {

namespace {

constexpr uint32_t kHypervisorRange = 0x40000000;
constexpr uint32_t kHypervisorPresent = 1u << 31;  // leaf 1 ECX

}  // namespace

bool HasLeaf(const ProcessorAnswers& processor, uint32_t leaf) {
  const uint32_t range = leaf & 0xF0000000;
  if (range == kHypervisorRange && !(processor.Ask(1).ECX & kHypervisorPresent)) return false;
  const uint32_t highest = processor.Ask(range).EAX;
  // An extended range whose first leaf answers below the range has none.
  return highest >= range && leaf <= highest;
}

CpuidAnswer SupportedAnswer(const ProcessorAnswers& processor, uint32_t leaf, uint32_t subleaf) {
  return HasLeaf(processor, leaf) ? processor.Ask(leaf, subleaf) : CpuidAnswer{};
}

bool HasVendor(const ProcessorAnswers& processor, std::string_view vendor) {
  return VendorIdText(processor.Ask(0)) == vendor;
}

}  // namespace quarzel
