#include "processor/Serial.h"

#include <cstdio>

#include "processor/Cpuid.h"

namespace quarzel {

std::string Hex8(uint32_t value) {
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(value));
  return digits;
}

namespace {

std::string SerialGroup(uint32_t value) { return FormatSerialGroup(Hex8(value)); }

}  // namespace

std::string FormatSerialGroup(const std::string& eightHexDigits) {
  // A shorter text gives what it has rather than failing.
  const std::string second = eightHexDigits.size() > 4 ? eightHexDigits.substr(4, 4) : "";
  return eightHexDigits.substr(0, 4) + "-" + second;
}

std::string GetSerialNumber() {
  TCpuidRegs regs{};
  if (!QueryCpuid(CPUID_STD_SIGNATURE, 1, regs)) return "";
  std::string text = SerialGroup(regs.EAX) + "-";
  // Half a serial number would read as a whole one: all or nothing.
  if (!QueryCpuid(CPUID_STD_SERIAL, 1, regs)) return "";
  return text + SerialGroup(regs.EDX) + "-" + SerialGroup(regs.ECX);
}

}  // namespace quarzel
