#include "processor/Cpuid.h"

#include <gtest/gtest.h>

#include "support/Fixtures.h"

namespace quarzel {
namespace {

using test::VendorLeaf;

// A processor reporting the two highest leaves given.
SimulatedMachine WithLevels(uint32_t maxStd, uint32_t maxExt) {
  return SimulatedMachine({{0, VendorLeaf(maxStd, "GenuineIntel")},
                           {2, {0x11, 0x22, 0x33, 0x44}},
                           {5, {5, 5, 5, 5}},
                           {0x80000000, {maxExt, 0, 0, 0}},
                           {0x80000001, {1, 2, 3, 4}}});
}

TEST(CpuidAccess, WithoutCpuidEveryQueryGivesNothing) {
  SimulatedMachine machine(FlagsModel::i80486);
  ScopedMachine installed(machine);
  EXPECT_FALSE(CpuidAvailable());
  EXPECT_FALSE(CpuPresent());
  EXPECT_EQ(GetMaxStdLevel(), 0u);
  EXPECT_EQ(GetMaxExtLevel(), 0u);
  EXPECT_EQ(GetExtLevelCount(), 0);
  TCpuidRegs regs{9, 8, 7, 6};
  CpuidStatus = 0;
  EXPECT_FALSE(QueryCpuid(0, 1, regs));
  EXPECT_EQ(CpuidStatus, -1);
  EXPECT_EQ(regs, (TCpuidRegs{9, 8, 7, 6}));
  EXPECT_EQ(machine.CpuidExecutions(), 0);
}

TEST(CpuidAccess, LeafRangeChecksAcceptEitherRange) {
  struct Case {
    uint32_t maxStd, maxExt, leaf;
    bool accepted;
  };
  const Case cases[] = {
      {2, 0x80000008, 5, true},            // a standard leaf below the extended range
      {2, 0x80000008, 0x80000009, false},  // above the highest extended leaf
      {1, 0x80000000, 0x80000001, false},
      {1, 0x80000000, 2, true},
      {1, 0x80000001, 0x80000001, true},
      {2, 0x80000008, 2, true},  // within the standard range: no extended level asked
  };
  for (const Case& c : cases) {
    SimulatedMachine machine = WithLevels(c.maxStd, c.maxExt);
    ScopedMachine installed(machine);
    TCpuidRegs regs{};
    EXPECT_EQ(QueryCpuid(c.leaf, 1, regs), c.accepted) << std::hex << c.leaf;
    EXPECT_EQ(CpuidStatus, c.accepted ? 0 : -2) << std::hex << c.leaf;
    // The extended level is asked only for a leaf above the standard range.
    EXPECT_EQ(machine.cpuidCount[0x80000000], c.leaf > c.maxStd ? 1 : 0) << std::hex << c.leaf;
  }
}

TEST(CpuidAccess, RepeatCountExecutesTheLeafSoOften) {
  SimulatedMachine machine = WithLevels(2, 0x80000004);
  ScopedMachine installed(machine);

  TCpuidRegs regs{1, 1, 1, 1};
  EXPECT_TRUE(QueryCpuid(2, 0, regs));
  EXPECT_EQ(CpuidStatus, 0);
  EXPECT_EQ(regs, (TCpuidRegs{1, 1, 1, 1}));
  EXPECT_EQ(machine.cpuidCount[2], 0);

  EXPECT_TRUE(QueryCpuid(2, 3, regs));
  EXPECT_EQ(machine.cpuidCount[2], 3);
  EXPECT_EQ(regs, (TCpuidRegs{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(CpuidLeaf, 2u);
}

TEST(CpuidAccess, StatusFollowsTheLastQuery) {
  SimulatedMachine machine = WithLevels(1, 0x80000000);
  ScopedMachine installed(machine);
  TCpuidRegs regs{};
  EXPECT_FALSE(QueryCpuid(0x80000001, 1, regs));
  EXPECT_EQ(CpuidStatus, -2);
  EXPECT_EQ(CpuidLeaf, 0x80000000u);  // the failed range check left it there
  GetMaxStdLevel();
  EXPECT_EQ(CpuidStatus, -2);  // a level query does not touch the status
  EXPECT_TRUE(QueryCpuid(0, 1, regs));
  EXPECT_EQ(CpuidStatus, 0);
}

TEST(CpuidAccess, ExtendedLevelCount) {
  const std::pair<uint32_t, int32_t> cases[] = {
      {0x80000006, 6}, {0x80000007, 7}, {0x80000008, 0},
      {0x80000000, 0}, {0x00000005, 5},  // unrelated data without bit 31, but below 8
      {0x00000123, 0},
  };
  for (auto [maxExt, count] : cases) {
    SimulatedMachine machine = WithLevels(1, maxExt);
    ScopedMachine installed(machine);
    EXPECT_EQ(GetExtLevelCount(), count) << std::hex << maxExt;
  }
}

}  // namespace
}  // namespace quarzel
