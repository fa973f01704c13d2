/*
 * Turns the current machine's CPUID answers into a few optional facts: brand string, displayed
 * family and model, hypervisor id. ReadBeyondFacts reads leaf 0 first, because its EAX tells
 * whether leaf 1 may be asked and its vendor text picks the model rule. A fact whose leaves are
 * absent stays nullopt.
 */
#include "tools/Beyond.h"

#include "platform/CpuidAnswers.h"
#include "processor/Cpuid.h"

namespace quarzel {

namespace {

constexpr uint32_t kBrandFirstLeaf = 0x80000002;
constexpr uint32_t kBrandLastLeaf = 0x80000004;
constexpr uint32_t kHypervisorLeaf = 0x40000000;
constexpr uint32_t kHypervisorPresentBit = 1u << 31;

std::optional<std::string> BrandString() {
  const uint32_t highest = GetMaxExtLevel();
  // A processor without the extended range answers a leaf of the standard
  // one there, or zero: neither has the bit of the range set.
  if ((highest & 0x80000000) == 0 || highest < kBrandLastLeaf) return std::nullopt;
  std::string brand;
  for (uint32_t leaf = kBrandFirstLeaf; leaf <= kBrandLastLeaf; ++leaf) {
    const CpuidAnswer answer = CurrentMachine().Cpuid(leaf);
    for (const uint32_t value : {answer.EAX, answer.EBX, answer.ECX, answer.EDX}) {
      brand += RegisterToText(value);
    }
  }
  // The cut at the first NUL must precede the trim: with NUL padding left on, the search for the
  // last non-blank would stop at a NUL and keep the blanks before it.
  brand.resize(brand.find('\0') == std::string::npos ? brand.size() : brand.find('\0'));
  const size_t first = brand.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  return brand.substr(first, brand.find_last_not_of(' ') - first + 1);
}

}  // namespace

int32_t DisplayFamily(uint32_t signature) {
  const auto family = static_cast<int32_t>((signature >> 8) & 0xF);
  // Signature 0x00100F42 has family 15 and extended family 1, so it gives 16.
  return family == 0xF ? family + static_cast<int32_t>((signature >> 20) & 0xFF) : family;
}

int32_t DisplayModel(uint32_t signature, const std::string& vendorId) {
  const auto family = (signature >> 8) & 0xF;
  const auto model = static_cast<int32_t>((signature >> 4) & 0xF);
  const auto extended = static_cast<int32_t>((signature >> 16) & 0xF) << 4;
  const bool amdRule = vendorId == "AuthenticAMD" || vendorId == "HygonGenuine";
  // Signature 0x000306A9 has family 6, model 10 and extended model 3: 10 + 48 = 58, but 10 under
  // the AMD rule.
  const bool extends = amdRule ? family == 0xF : family == 0x6 || family == 0xF;
  return extends ? model + extended : model;
}

BeyondFacts ReadBeyondFacts() {
  BeyondFacts facts;
  if (!CpuidAvailable()) return facts;
  Machine& machine = CurrentMachine();
  const CpuidAnswer leaf0 = machine.Cpuid(0);
  const std::string vendorId = VendorIdText(leaf0);
  if (leaf0.EAX >= 1) {
    const CpuidAnswer leaf1 = machine.Cpuid(1);
    facts.family = DisplayFamily(leaf1.EAX);
    facts.model = DisplayModel(leaf1.EAX, vendorId);
    if (leaf1.ECX & kHypervisorPresentBit) {
      const CpuidAnswer hypervisor = machine.Cpuid(kHypervisorLeaf);
      // The hypervisor's id runs EBX, ECX, EDX.
      std::string id = RegisterToText(hypervisor.EBX) + RegisterToText(hypervisor.ECX) +
                       RegisterToText(hypervisor.EDX);
      // With nothing but NULs, npos + 1 wraps to 0 and the whole text goes, leaving an empty id,
      // not nullopt.
      id.erase(id.find_last_not_of('\0') + 1);
      facts.hypervisorVendorId = id;
    }
  }
  facts.brandString = BrandString();
  return facts;
}

}  // namespace quarzel
