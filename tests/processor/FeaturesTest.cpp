/*
 * Checks how signature fields, the brand index and feature bits are taken from CPUID leaf 1 and
 * extended leaf 0x80000001. The tests that query install a simulated machine with chosen register
 * values and mostly ask for the same fact twice, through the lower-level function and through the
 * facade, expecting both to agree. Unused bits are often set on purpose, so that a wrong mask,
 * word or vendor rule changes a result.
 */
#include "processor/Features.h"

#include <gtest/gtest.h>

#include "processor/Facade.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

using test::VendorLeaf;

// A processor of the vendor given, with leaf 1 and an extended range up to
// 0x80000001.
SimulatedMachine Processor(const char (&vendor)[13], CpuidAnswer leaf1, uint32_t extFeatures = 0) {
  // The extended range ends at 0x80000001, just enough for the extended feature word in EDX to be
  // readable. No cache leaves are offered.
  return SimulatedMachine({{0, VendorLeaf(1, vendor)},
                           {1, leaf1},
                           {0x80000000, {0x80000001, 0, 0, 0}},
                           {0x80000001, {0, 0, 0, extFeatures}}});
}

TEST(Signature, FieldsOfLeafOneEax) {
  struct Case {
    uint32_t signature;
    int32_t type, family, model, stepping;
    bool overDrive;
  };
  // Fields are four bits wide from the bottom, except the two-bit type above them: 0x1632 splits
  // into stepping 2, model 3, family 6 and type 1, and that type makes it an OverDrive.
  const Case cases[] = {
      {0x683, 0, 6, 8, 3, false},
      {0x1632, 1, 6, 3, 2, true},
      {0xF12, 0, 15, 1, 2, false},       // the extended family is not added
      {0x0FFF2F65, 2, 15, 6, 5, false},  // extended fields ignored; type 2 is no OverDrive
  };
  for (const Case& c : cases) {
    SimulatedMachine machine = Processor("GenuineIntel", {c.signature, 0, 0, 0});
    ScopedMachine installed(machine);
    EXPECT_EQ(GetSignature(), c.signature);
    EXPECT_EQ(SigType(c.signature), c.type) << std::hex << c.signature;
    EXPECT_EQ(GetFamily(), c.family) << std::hex << c.signature;
    EXPECT_EQ(CpuFamily(), c.family) << std::hex << c.signature;
    EXPECT_EQ(GetModel(), c.model) << std::hex << c.signature;
    EXPECT_EQ(CpuModel(), c.model) << std::hex << c.signature;
    EXPECT_EQ(GetStepping(), c.stepping) << std::hex << c.signature;
    EXPECT_EQ(IsOverDrive(), c.overDrive) << std::hex << c.signature;
    EXPECT_EQ(CpuOverDrive(), c.overDrive) << std::hex << c.signature;
  }
}

TEST(Signature, BrandIndexIsTheLowByteOfEbx) {
  // The upper three bytes of EBX are all ones, so anything but a plain low-byte read would not
  // give 9.
  SimulatedMachine machine = Processor("GenuineIntel", {0xF24, 0xFFFFFF09, 0, 0});
  ScopedMachine installed(machine);
  EXPECT_EQ(GetBrandIndex(), 9);
  EXPECT_EQ(CpuBrand(), 9);
}

TEST(Signature, LeafOneRefusedGivesZeroNotTheNoCpuidSentinel) {
  // Highest standard leaf 0 and no extended range: leaf 1 is out of range.
  SimulatedMachine machine({{0, VendorLeaf(0, "GenuineIntel")}, {1, {0x683, 7, 0, 0xFFFFFFFF}}});
  // Leaf 1 would report family 6, brand index 7 and every feature bit, so the zeros below can come
  // only from the refusal.
  ScopedMachine installed(machine);
  EXPECT_EQ(GetSignature(), 0u);
  EXPECT_EQ(CpuFamily(), 0);
  EXPECT_EQ(CpuModel(), 0);
  EXPECT_EQ(CpuBrand(), 0);
  EXPECT_EQ(GetStdFeatures(), 0u);
  EXPECT_FALSE(CpuMMX());
  EXPECT_FALSE(CpuStdFeature(0));
  EXPECT_EQ(machine.cpuidCount[1], 0);
}

TEST(TestBit, OnlyTheLowFiveBitsOfTheBitNumberCount) {
  // The message converts the bit number to int because a uint8_t would be printed as a character.
  for (uint8_t bit = 0; bit < 64; ++bit) EXPECT_FALSE(CpuTestBit(0, bit)) << int(bit);
  EXPECT_TRUE(CpuTestBit(0x80000000, 31));
  EXPECT_FALSE(CpuTestBit(0x80000000, 30));
  // Bit number 36 wraps to 36 - 32 = 4, the bit set in 0x10. Below, 255 - 31 = 224 is a multiple
  // of 32 and so means bit 0.
  EXPECT_TRUE(TestBit(0x10, 36));
  EXPECT_TRUE(TestBit(1, 255 - 31));
}

TEST(TestBit, TheFacadeNeverQueries) {
  SimulatedMachine machine(FlagsModel::i80486);
  ScopedMachine installed(machine);
  // The value is an argument, so the test succeeds even on a processor without CPUID.
  EXPECT_TRUE(CpuTestBit(0x10, 4));
}

TEST(NamedFeatures, EachTestReadsItsOwnBitOfItsOwnWord) {
  struct Case {
    uint32_t stdFeatures, extFeatures;
    bool mmx, sse, amdMmxExt, cyrixMmxExt, threeDNow, threeDNowExt;
  };
  // The last row puts bits 31, 30, 24 and 22 into the standard word and bits 25 and 23 into the
  // extended one. Each tested bit is then present, but in the wrong word, and every test must say
  // false.
  const Case cases[] = {
      {0, 0, false, false, false, false, false, false},
      {1u << 23, 0, true, false, false, false, false, false},
      {1u << 25, 0, false, true, false, false, false, false},
      {0, 1u << 22, false, false, true, false, false, false},
      {0, 1u << 24, false, false, false, true, false, false},
      {0, 1u << 31, false, false, false, false, true, false},
      {0, 1u << 30, false, false, false, false, false, true},
      // The words are not mixed up: extended bits in the standard word and back.
      {0xC1400000, 0x02800000, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SimulatedMachine machine =
        Processor("AuthenticAMD", {0x622, 0, 0, c.stdFeatures}, c.extFeatures);
    ScopedMachine installed(machine);
    SCOPED_TRACE(testing::Message() << std::hex << c.stdFeatures << " " << c.extFeatures);
    EXPECT_EQ(HasMMX(), c.mmx);
    EXPECT_EQ(CpuMMX(), c.mmx);
    EXPECT_EQ(HasSSE(), c.sse);
    EXPECT_EQ(CpuSSE(), c.sse);
    EXPECT_EQ(HasAmdMMXExt(), c.amdMmxExt);
    EXPECT_EQ(HasCyrixMMXExt(), c.cyrixMmxExt);
    EXPECT_EQ(Has3DNow(), c.threeDNow);
    EXPECT_EQ(Cpu3DNow(), c.threeDNow);
    EXPECT_EQ(Has3DNowExt(), c.threeDNowExt);
    EXPECT_EQ(Cpu3DNowExt(), c.threeDNowExt);
  }
}

TEST(NamedFeatures, WithoutExtendedRangeEveryExtendedTestIsFalse) {
  // Leaf 0x80000001 is filled with ones but lies above the highest extended leaf, 0x80000000, so a
  // missing range check would turn the tests below true.
  SimulatedMachine machine({{0, VendorLeaf(1, "AuthenticAMD")},
                            {1, {0x580, 0, 0, 0x008001BF}},
                            {0x80000000, {0x80000000, 0, 0, 0}},
                            {0x80000001, {0, 0, 0, 0xFFFFFFFF}}});
  ScopedMachine installed(machine);
  EXPECT_EQ(GetExtFeatures(), 0u);
  EXPECT_FALSE(HasExtFeature(31));
  EXPECT_FALSE(Cpu3DNow());
  EXPECT_FALSE(CpuMMXExt());
  EXPECT_EQ(machine.cpuidCount[0x80000001], 0);
  // Bit 23 of the standard word 0x008001BF is set; losing the extended range must not affect
  // standard features.
  EXPECT_TRUE(CpuMMX());
}

TEST(CpuMMXExt, FollowsTheVendorsOwnBit) {
  struct Case {
    char vendor[13];
    uint32_t extFeatures;
    bool expected;
  };
  // Each of the two bits is tried with both vendors that have one, so a swap would fail. The
  // vendors without a bit get all ones, which shows that the vendor decides there and not a
  // missing bit.
  const Case cases[] = {
      {"GenuineIntel", 1u << 22, false},   {"GenuineIntel", 1u << 24, false},
      {"AuthenticAMD", 1u << 22, true},    {"AuthenticAMD", 1u << 24, false},
      {"CyrixInstead", 1u << 24, true},    {"CyrixInstead", 1u << 22, false},
      {"CentaurHauls", 0xFFFFFFFF, false}, {"RiseRiseRise", 0xFFFFFFFF, false},
      {"SomeoneElse!", 0xFFFFFFFF, false},
  };
  for (const Case& c : cases) {
    // The standard MMX bit 23 is set for every row, so an expected false cannot be explained by
    // missing MMX.
    SimulatedMachine machine = Processor(c.vendor, {0x580, 0, 0, 1u << 23}, c.extFeatures);
    ScopedMachine installed(machine);
    EXPECT_EQ(CpuMMXExt(), c.expected) << c.vendor << " " << std::hex << c.extFeatures;
  }
}

}  // namespace
}  // namespace quarzel
