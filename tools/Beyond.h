// Facts of the processor that the window does not show, read from its CPUID
// leaves for quarzel-report's JSON alone: never for the window or info.txt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quarzel {

struct BeyondFacts {
  // Leaves 80000002-80000004 up to the first NUL, without blanks at either
  // end; nullopt without those leaves or when nothing is left.
  std::optional<std::string> brandString;
  // The family and model of leaf 1 with the extended fields as the vendors
  // define them; nullopt without leaf 1.
  std::optional<int32_t> family;
  std::optional<int32_t> model;
  // The vendor id of leaf 40000000 (EBX, ECX, EDX) without its trailing NUL
  // bytes, when leaf 1 says a hypervisor is present (ECX bit 31).
  std::optional<std::string> hypervisorVendorId;
};

// Reads the facts from the current machine's processor.
BeyondFacts ReadBeyondFacts();

// The displayed family and model of a leaf 1 signature for a vendor id:
// Intel adds the extended model to families 6 and 15, AMD and Hygon to
// family 15 alone; everyone adds the extended family to family 15. Other
// vendors are read as Intel's.
int32_t DisplayFamily(uint32_t signature);
int32_t DisplayModel(uint32_t signature, const std::string& vendorId);

}  // namespace quarzel
