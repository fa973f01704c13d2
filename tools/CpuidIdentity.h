// The processor's identity as its CPUID leaves state it (brand string, family,
// model and stepping with the vendors' extended fields, hypervisor), for
// quarzel-report alone: never for the window or info.txt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quarzel {

struct CpuidIdentity {
  // Leaves 80000002-80000004 up to the first NUL, without blanks at either
  // end; nullopt without those leaves or when nothing is left.
  std::optional<std::string> brandString;
  // The family and model of leaf 1 with the extended fields as the vendors
  // define them; nullopt without leaf 1.
  std::optional<int32_t> family;
  std::optional<int32_t> model;
  // Leaf 1's stepping (EAX bits 0-3); nullopt without leaf 1.
  std::optional<int32_t> stepping;
  // The vendor id of leaf 40000000 (EBX, ECX, EDX) without its trailing NUL
  // bytes, when leaf 1 says a hypervisor is present (ECX bit 31).
  std::optional<std::string> hypervisorVendorId;
};

// Reads the facts from the current machine's processor.
CpuidIdentity ReadCpuidIdentity();

// The displayed family and model of a leaf 1 signature for a vendor id:
// Intel adds the extended model to families 6 and 15, AMD and Hygon to
// family 15 alone; everyone adds the extended family to family 15. Other
// vendors are read as Intel's.
int32_t DisplayFamily(uint32_t signature);
int32_t DisplayModel(uint32_t signature, const std::string& vendorId);

}  // namespace quarzel
