/*
 * Checks how the serial number text is put together from leaf 1 EAX and leaf 3, and when it is
 * withheld. The tests that need a processor install a simulated one and then read its execution
 * counters. GetSerialNumber asks only that leaf 3 can be queried, while CpuSerialNumber also
 * demands the feature bit and a high enough model.
 */
#include "processor/Serial.h"

#include <gtest/gtest.h>

#include "processor/Facade.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

using test::VendorLeaf;

constexpr uint32_t kSerialNumberFlag = 1u << 18;

// An Intel processor with leaves 1 and 3.
SimulatedMachine Processor(uint32_t signature, uint32_t features, CpuidAnswer leaf3,
                           uint32_t maxStd = 3) {
  return SimulatedMachine(
      {{0, VendorLeaf(maxStd, "GenuineIntel")}, {1, {signature, 0, 0, features}}, {3, leaf3}});
}

TEST(FormatSerialGroup, SplitsAfterTheFourthDigit) {
  EXPECT_EQ(FormatSerialGroup("12345678"), "1234-5678");
  EXPECT_EQ(FormatSerialGroup("123"), "123-");
}

TEST(GetSerialNumber, SixGroupsOfSignatureEdxAndEcx) {
  // The feature word is 0 here, yet text comes back: GetSerialNumber does not look at the serial
  // number flag.
  SimulatedMachine machine = Processor(0x673, 0, {0, 0, 0, 0});
  ScopedMachine installed(machine);
  EXPECT_EQ(GetSerialNumber(), "0000-0673-0000-0000-0000-0000");

  // EAX and EBX hold values that must not show up in the text. EDX supplies the middle pair of
  // groups and ECX the last.
  machine.Leaf(3) = {0x11111111, 0x22222222, 0x8EF18AEE, 0x0000D043};
  EXPECT_EQ(GetSerialNumber(), "0000-0673-0000-D043-8EF1-8AEE");
}

TEST(GetSerialNumber, LeafThreeRefusedGivesNoHalfText) {
  // Leaf 3 has an answer, but leaf 0 names 2 as the highest leaf, so the query is refused before
  // CPUID runs for it.
  SimulatedMachine machine = Processor(0x673, kSerialNumberFlag, {1, 2, 3, 4}, 2);
  ScopedMachine installed(machine);
  EXPECT_EQ(GetSerialNumber(), "");
  EXPECT_EQ(CpuSerialNumber(), "");
  EXPECT_EQ(machine.cpuidCount[3], 0);
}

TEST(CpuSerialNumber, NeedsTheFeatureBitAndModelSevenOrMore) {
  struct Case {
    uint32_t signature, features;
    const char* expected;
  };
  // The model is bits 4-7 of the signature: 0x673 gives 7, 0x663 gives 6. 0x0383FBFF has bit 18
  // clear, so model 8 alone is not enough.
  const Case cases[] = {
      {0x673, kSerialNumberFlag, "0000-0673-0000-BEEF-0000-CAFE"},
      {0x68A, kSerialNumberFlag, "0000-068A-0000-BEEF-0000-CAFE"},
      {0xF7F, kSerialNumberFlag, "0000-0F7F-0000-BEEF-0000-CAFE"},  // family does not matter
      {0x683, 0x0383FBFF, ""},                                      // switched off
      {0x663, kSerialNumberFlag, ""},                               // model 6
      {0xF03, kSerialNumberFlag, ""},                               // model 0
  };
  for (const Case& c : cases) {
    SimulatedMachine machine = Processor(c.signature, c.features, {0, 0, 0xCAFE, 0xBEEF});
    ScopedMachine installed(machine);
    EXPECT_EQ(CpuSerialNumber(), c.expected) << std::hex << c.signature;
    if (*c.expected == '\0') {
      EXPECT_EQ(machine.cpuidCount[3], 0) << "the serial number is not read";
    }
  }
}

TEST(CpuSerialNumber, WithoutCpuidIsEmptyWithoutAnyQuery) {
  SimulatedMachine machine(FlagsModel::i80486);
  ScopedMachine installed(machine);
  EXPECT_EQ(GetSerialNumber(), "");
  EXPECT_EQ(CpuSerialNumber(), "");
  EXPECT_EQ(machine.CpuidExecutions(), 0);
}

}  // namespace
}  // namespace quarzel
