/*
 * Maps the CPUID vendor id to a vendor kind, and a kind back to its row, through one table whose
 * first row is the fallback.
 */
#include "processor/Vendor.h"

#include "processor/Cpuid.h"

namespace quarzel {

namespace {

// clang-format off
//   kind        vendor id        short name
constexpr KnownVendor kVendors[] = {
    {vkUnknown,  nullptr,         "Unknown "},
    {vkIntel,    kIntelVendorId,  "Intel "},
    {vkAMD,      kAMDVendorId,    "AMD "},
    {vkCyrix,    kCyrixVendorId,  "Cyrix "},
    {vkIDT,      kIDTVendorId,    "IDT "},
    {vkNexGen,   kNexGenVendorId, "NexGen "},
    {vkUMC,      kUMCVendorId,    "UMC "},
    {vkRise,     kRiseVendorId,   "Rise "},
};
// clang-format on

}  // namespace

const KnownVendor& VendorOf(TCpuVendorKind kind) {
  for (const KnownVendor& vendor : kVendors) {
    if (vendor.kind == kind && vendor.vendorId) return vendor;
  }
  // Row 0 must stay vkUnknown's, since numbers outside the enum end here too.
  return kVendors[0];
}

std::string GetVendorID() {
  TCpuidRegs regs{};
  // "Unknown" equals no row's id, so CpuVendor then gives vkUnknown.
  if (!QueryCpuid(CPUID_STD_MAXLEVEL, 1, regs)) return "Unknown";
  return VendorIdText(regs);
}

TCpuVendorKind CpuVendor() {
  const std::string vendorId = GetVendorID();
  for (const KnownVendor& vendor : kVendors) {
    // The null test must come first: comparing a std::string with a null pointer is undefined.
    if (vendor.vendorId && vendorId == vendor.vendorId) return vendor.kind;
  }
  return vkUnknown;
}

}  // namespace quarzel
