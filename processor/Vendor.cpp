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
  return kVendors[0];
}

std::string RegisterToText(uint32_t value) {
  // Every byte is a character, a zero byte too: a vendor id never ends early.
  std::string text;
  for (int shift = 0; shift < 32; shift += 8) {
    text.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
  return text;
}

std::string GetVendorID() {
  TCpuidRegs regs{};
  if (!QueryCpuid(CPUID_STD_MAXLEVEL, 1, regs)) return "Unknown";
  return RegisterToText(regs.EBX) + RegisterToText(regs.EDX) + RegisterToText(regs.ECX);
}

TCpuVendorKind CpuVendor() {
  const std::string vendorId = GetVendorID();
  for (const KnownVendor& vendor : kVendors) {
    if (vendor.vendorId && vendorId == vendor.vendorId) return vendor.kind;
  }
  return vkUnknown;
}

}  // namespace quarzel
