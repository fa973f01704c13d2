// The processor side of the host machine, run on the real processor.
//
// What holds on every x86 processor with CPUID, and so also on the one
// qemu-i386 emulates: that is where the 32-bit assembly runs. What the
// operating system itself says of the processor is compared in the host's own
// tests (tests/linux, tests/windows).
#include <gtest/gtest.h>

#include <string>

#include "platform/Host.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

// EFLAGS as they are now, read without changing them.
uint32_t CurrentFlags() { return TheHostMachine().ToggleEflags(0).before; }

std::string VendorOf(const CpuidAnswer& leaf0) {
  std::string vendor;
  for (uint32_t word : {leaf0.EBX, leaf0.EDX, leaf0.ECX}) {
    for (int shift = 0; shift < 32; shift += 8) vendor += static_cast<char>(word >> shift & 0xFF);
  }
  return vendor;
}

#if defined(__x86_64__) || defined(__i386__)

TEST(HostInstructions, TheIdFlagTogglesSoCpuidIsPresent) {
  Machine& host = TheHostMachine();
  const FlagsReadings toggled = host.ToggleEflags(kIdFlag);
  EXPECT_EQ(toggled.before ^ toggled.after, kIdFlag);
  // Between two experiments any instruction may change the status flags
  // (carry, parity, adjust, zero, sign, overflow): 32-bit Wine's code does.
  constexpr uint32_t kStatusFlags = 0x8D5;
  const FlagsReadings back = host.ToggleEflags(kIdFlag);
  EXPECT_EQ(back.before & ~kStatusFlags, toggled.after & ~kStatusFlags);
  EXPECT_EQ(back.after & ~kStatusFlags, toggled.before & ~kStatusFlags);
}

TEST(HostInstructions, CpuidNamesAVendorAndAFamily) {
  Machine& host = TheHostMachine();
  const CpuidAnswer leaf0 = host.Cpuid(0);
  EXPECT_GE(leaf0.EAX, 1u);
  const std::string vendor = VendorOf(leaf0);
  for (char c : vendor) EXPECT_TRUE(c >= ' ' && c <= '~') << vendor;
  EXPECT_NE((host.Cpuid(1).EAX >> 8) & 0xF, 0u);  // family of the signature
}

TEST(HostInstructions, TheAlignmentCheckFlagTogglesAndIsRestored) {
  const uint32_t flags = CurrentFlags();
  const FlagsReadings readings = TheHostMachine().ToggleAlignmentCheck();
  EXPECT_EQ(readings.before ^ readings.after, kAlignmentCheckFlag);
  EXPECT_EQ(readings.before & kAlignmentCheckFlag, flags & kAlignmentCheckFlag);
  EXPECT_EQ(CurrentFlags() & kAlignmentCheckFlag, flags & kAlignmentCheckFlag);
}

TEST(HostInstructions, The16BitProbeSeesNeitherAn8086NorAn80286AndRestores) {
  Machine& host = TheHostMachine();
  const uint32_t flags = CurrentFlags();
  EXPECT_NE(host.ProbeFlags16(0x0000) & 0xF000, 0xF000);
  EXPECT_EQ(CurrentFlags() & 0xF000, flags & 0xF000);
  EXPECT_NE(host.ProbeFlags16(0xF000) & 0xF000, 0);
  EXPECT_EQ(CurrentFlags() & 0xF000, flags & 0xF000);
}

TEST(HostInstructions, TheTimeStampCounterAdvances) {
  Machine& host = TheHostMachine();
  const uint64_t first = host.ReadTimeStampCounter();
  uint64_t later = first;
  for (int i = 0; i < 1000 && later == first; ++i) later = host.ReadTimeStampCounter();
  EXPECT_GT(later, first);
}

#endif

}  // namespace
}  // namespace quarzel
