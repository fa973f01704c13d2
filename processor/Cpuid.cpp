/*
 * Detects CPUID, executes leaves and checks a requested leaf against the ranges the processor
 * reports. The leaf number travels to ExecuteCpuid, and the outcome of a query back to the caller,
 * through two plain globals, so concurrent calls would overwrite each other's values.
 */
#include "processor/Cpuid.h"

namespace quarzel {

uint32_t CpuidLeaf = 0;
int32_t CpuidStatus = 0;

bool CpuidAvailable() {
  // A processor without CPUID cannot change the ID flag.
  const FlagsReadings readings = CurrentMachine().ToggleEflags(kIdFlag);
  return readings.after != readings.before;
}

void ExecuteCpuid(TCpuidRegs& Regs) { Regs = CurrentMachine().Cpuid(CpuidLeaf); }

namespace {

uint32_t HighestLeaf(uint32_t rangeStart) {
  if (!CpuidAvailable()) {
    CpuidStatus = -1;
    return 0;
  }
  CpuidLeaf = rangeStart;
  TCpuidRegs regs{};
  ExecuteCpuid(regs);
  return regs.EAX;
}

}  // namespace

uint32_t GetMaxStdLevel() { return HighestLeaf(CPUID_STD_MAXLEVEL); }

uint32_t GetMaxExtLevel() { return HighestLeaf(CPUID_EXT_MAXLEVEL); }

int32_t GetExtLevelCount() {
  // Clearing the top bit turns 0x80000006 into 6; 0x80000008 becomes 8 and is answered as 0.
  const uint32_t count = GetMaxExtLevel() & 0x7FFFFFFF;
  return count < 8 ? static_cast<int32_t>(count) : 0;
}

bool QueryCpuid(uint32_t Leaf, uint8_t Repeat, TCpuidRegs& Regs) {
  if (!CpuidAvailable()) {
    CpuidStatus = -1;
    return false;
  }
  // A leaf within either reported range is accepted.
  if (Leaf > GetMaxStdLevel() && Leaf > GetMaxExtLevel()) {
    CpuidStatus = -2;
    return false;
  }
  // Set only now, because the range checks above overwrite CpuidLeaf with their own leaves.
  CpuidLeaf = Leaf;
  // Each run replaces the answer before it; with Repeat 0, Regs stays untouched.
  for (int i = 0; i < Repeat; ++i) {
    TCpuidRegs answer{};
    ExecuteCpuid(answer);
    Regs = answer;
  }
  CpuidStatus = 0;
  return true;
}

bool CpuPresent() { return CpuidAvailable(); }

}  // namespace quarzel
