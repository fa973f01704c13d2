/*
 * Pins down what the library answers when the processor has no CPUID instruction. The first test
 * walks the query functions on four older processor models and compares their neutral values, then
 * confirms that CPUID never ran. The second swaps in a machine that counts availability tests, to
 * show that the guarded facade functions give up after a single check and leave the global
 * CpuidStatus alone.
 */
#include <gtest/gtest.h>

#include <functional>

#include "processor/Cache.h"
#include "processor/Facade.h"
#include "processor/Features.h"
#include "processor/Serial.h"
#include "processor/Vendor.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

// Every query of the library on a processor older than CPUID gives its neutral
// result, and none of them reaches for the instruction.
TEST(WithoutCpuid, EveryFunctionIsNeutral) {
  for (const FlagsModel model :
       {FlagsModel::i8086, FlagsModel::i80286, FlagsModel::i80386, FlagsModel::i80486}) {
    SimulatedMachine machine(model);
    ScopedMachine installed(machine);
    SCOPED_TRACE(static_cast<int>(model));

    EXPECT_EQ(GetVendorID(), "Unknown");
    EXPECT_EQ(CpuVendor(), vkUnknown);

    EXPECT_EQ(GetSignature(), 0u);
    EXPECT_EQ(GetBrandIndex(), 0);
    EXPECT_EQ(GetFamily(), 0);
    EXPECT_EQ(GetModel(), 0);
    EXPECT_EQ(GetStepping(), 0);
    EXPECT_FALSE(IsOverDrive());
    EXPECT_EQ(GetStdFeatures(), 0u);
    EXPECT_EQ(GetExtFeatures(), 0u);
    EXPECT_FALSE(HasMMX());
    EXPECT_FALSE(HasSSE());
    EXPECT_FALSE(HasAmdMMXExt());
    EXPECT_FALSE(HasCyrixMMXExt());
    EXPECT_FALSE(Has3DNow());
    EXPECT_FALSE(Has3DNowExt());

    // The facade reports -1 for family, model and brand, where the Get functions above return 0,
    // so callers can tell a missing value from a real zero.
    EXPECT_EQ(CpuFamily(), -1);
    EXPECT_EQ(CpuModel(), -1);
    EXPECT_EQ(CpuBrand(), -1);
    EXPECT_FALSE(CpuOverDrive());
    for (uint8_t bit = 0; bit < 32; ++bit) EXPECT_FALSE(CpuStdFeature(bit)) << int(bit);
    EXPECT_FALSE(CpuMMX());
    EXPECT_FALSE(CpuMMXExt());
    EXPECT_FALSE(CpuSSE());
    EXPECT_FALSE(Cpu3DNow());
    EXPECT_FALSE(Cpu3DNowExt());

    EXPECT_EQ(GetSerialNumber(), "");
    EXPECT_EQ(CpuSerialNumber(), "");

    EXPECT_EQ(CpuL1DataCache(), 0);
    EXPECT_EQ(CpuL1CodeCache(), 0);
    EXPECT_EQ(CpuL2Cache(), 0);

    // Checked last, so the count covers every call made on this model.
    EXPECT_EQ(machine.CpuidExecutions(), 0);
  }
}

// Counts the CPUID availability tests.
class CountingFlags : public SimulatedMachine {
 public:
  CountingFlags() : SimulatedMachine(FlagsModel::i80486) {}
  // Counts the call, then lets the base class answer, so the simulated 80486 behaves as before.
  FlagsReadings ToggleEflags(uint32_t mask) override {
    ++idFlagTests;
    return SimulatedMachine::ToggleEflags(mask);
  }
  int idFlagTests = 0;
};

// The guarded facade functions stop at their CpuPresent check: one
// availability test and no query, so the status of the last query stays.
TEST(WithoutCpuid, GuardedFacadeStopsAtItsCheck) {
  // Results are dropped because only the side effects matter here. CpuVendor and the cache
  // functions are not in this table; their results are checked in the test above.
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"CpuFamily", [] { CpuFamily(); }},
      {"CpuModel", [] { CpuModel(); }},
      {"CpuBrand", [] { CpuBrand(); }},
      {"CpuOverDrive", [] { CpuOverDrive(); }},
      {"CpuStdFeature", [] { CpuStdFeature(18); }},
      {"CpuMMX", [] { CpuMMX(); }},
      {"CpuMMXExt", [] { CpuMMXExt(); }},
      {"CpuSSE", [] { CpuSSE(); }},
      {"Cpu3DNow", [] { Cpu3DNow(); }},
      {"Cpu3DNowExt", [] { Cpu3DNowExt(); }},
      {"CpuSerialNumber", [] { CpuSerialNumber(); }},
  };
  for (const auto& [name, call] : calls) {
    // A fresh machine for each call starts the counter at 0.
    CountingFlags machine;
    ScopedMachine installed(machine);
    // A marker value: if the call ran a query, the status would no longer be 7.
    CpuidStatus = 7;
    call();
    EXPECT_EQ(machine.idFlagTests, 1) << name;
    EXPECT_EQ(CpuidStatus, 7) << name;
    EXPECT_EQ(machine.CpuidExecutions(), 0) << name;
  }
  // CpuidStatus is global, so the marker is cleared for tests that run later in the same process.
  CpuidStatus = 0;
}

}  // namespace
}  // namespace quarzel
