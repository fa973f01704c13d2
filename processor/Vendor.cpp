#include "processor/Vendor.h"

#include "processor/Cpuid.h"

namespace quarzel {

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

}  // namespace quarzel
