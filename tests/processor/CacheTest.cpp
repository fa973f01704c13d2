/*
 * Checks how cache sizes in KB come out of CPUID answers. One source is leaf 2, whose registers
 * are split into a table of descriptor bytes that the lookups search. The other is the pair of
 * extended leaves 0x80000005 and 0x80000006, which carry sizes as numbers. Apart from the pure
 * table tests, a test builds a simulated machine, installs it, calls the code under test and then
 * reads the machine's execution counts to see which leaves were asked. The ScopedMachine is
 * declared after its machine, so it is destroyed first.
 */
#include "processor/Cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "processor/Facade.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

using test::VendorLeaf;

// Groups the three results so that one EXPECT_EQ compares them together. The order is L1 data, L1
// code, L2, and the expected rows rely on it.
struct Sizes {
  int32_t l1Data, l1Code, l2;
  bool operator==(const Sizes&) const = default;
};

// GoogleTest picks this up to print a failed comparison as 16/16/512 instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Sizes& sizes) {
  return out << sizes.l1Data << "/" << sizes.l1Code << "/" << sizes.l2;
}

// Makes three separate facade calls, so a machine that counts executions sees the queries of all
// three.
Sizes FacadeSizes() { return {CpuL1DataCache(), CpuL1CodeCache(), CpuL2Cache()}; }

// A processor with leaf 2 and the extended range given.
SimulatedMachine WithLeaf2(const char (&vendor)[13], CpuidAnswer leaf2, uint32_t maxExt = 0) {
  // Highest standard leaf 2 makes the descriptors reachable. The extended leaves hold decoys:
  // 0x40000000 has 64 in its top byte and 0x01000000 has 256 in its upper half, so a result of
  // 64/64/256 would betray the wrong source.
  return SimulatedMachine({{0, VendorLeaf(2, vendor)},
                           {1, {0x683, 0, 0, 0}},
                           {2, leaf2},
                           {0x80000000, {maxExt, 0, 0, 0}},
                           {0x80000005, {0, 0, 0x40000000, 0x40000000}},
                           {0x80000006, {0, 0, 0x01000000, 0}}});
}

// A processor with the extended cache leaves given (highest 0x80000006).
SimulatedMachine WithExtLeaves(const char (&vendor)[13], uint32_t signature, CpuidAnswer l1,
                               CpuidAnswer l2) {
  // Leaf 2 has an answer here but lies above the highest standard leaf, 1. Its bytes 0x45, 0x08
  // and 0x0C would read as 2048, 16 and 16.
  return SimulatedMachine({{0, VendorLeaf(1, vendor)},
                           {1, {signature, 0, 0, 0}},
                           {2, {0x00000001, 0, 0, 0x0C040845}},
                           {0x80000000, {0x80000006, 0, 0, 0}},
                           {0x80000005, l1},
                           {0x80000006, l2}});
}

TEST(CacheDescriptors, RegistersSplitIntoSixteenEntriesInOrder) {
  TCacheDescriptors table{};
  // Entries run from EAX to EDX, low byte first, so 0x04030201 fills entries 0 to 3 with 1, 2, 3,
  // 4. The low byte of EAX is stored like the others.
  EXPECT_TRUE(SplitDescriptors({0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D}, table));
  for (int entry = 0; entry < 16; ++entry) EXPECT_EQ(table[entry], entry + 1);

  // Registers are numbered from 1: number 3 starts at entry (3 - 1) * 4 = 8. The zero byte
  // overwrites the old 11 in entry 10, and entry 12 keeps its 13 because just four entries are
  // written.
  StoreDescriptorBytes(0xFF00FE80, 3, table);
  EXPECT_EQ(table[8], 0x80);
  EXPECT_EQ(table[9], 0xFE);
  EXPECT_EQ(table[10], 0);
  EXPECT_EQ(table[11], 0xFF);
  EXPECT_EQ(table[12], 13);
}

TEST(CacheDescriptors, LookupsTakeTheFirstKnownEntry) {
  struct Case {
    CpuidAnswer regs;
    Sizes expected;
  };
  // The third row in table order reads 06 06 0A 43 from ECX, then 40 08 08 0C from EDX. Data finds
  // 0x0A (8 KB) before 0x0C (16 KB), code finds 0x06 (8 KB) before 0x08 (16 KB), and L2 finds 0x43
  // (512 KB) before 0x40. Since 0x40 ends the L2 search with 0, it must count as a known value,
  // not as a byte to skip.
  const Case cases[] = {
      {{0x03020101, 0, 0, 0x0C040843}, {16, 16, 512}},
      {{0, 0, 0, 0x0C040843}, {16, 16, 512}},
      {{0, 0, 0x430A0606, 0x0C080840}, {8, 8, 512}},  // first of two known values
      {{0, 0, 0, 0x00004340}, {0, 0, 0}},             // 0x40 before 0x43: no L2
      {{0, 0, 0, 0x00004043}, {0, 0, 512}},           // 0x43 before 0x40
      {{0x83000000, 0, 0, 0}, {0, 0, 512}},
      {{0x85, 0, 0, 0}, {0, 0, 2048}},
      {{0x41, 0x42, 0x44, 0x45}, {0, 0, 128}},
      {{0x82, 0x84, 0, 0}, {0, 0, 256}},
      {{0x00000084, 0, 0, 0}, {0, 0, 1024}},
      {{0x665B5001, 0, 0, 0x007B7000}, {0, 0, 0}},  // descriptors of later processors
      {{0, 0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // A fresh table for each row keeps entries of the row before from being found.
    TCacheDescriptors table{};
    SplitDescriptors(c.regs, table);
    const Sizes sizes{DescL1DataSize(table), DescL1CodeSize(table), DescL2Size(table)};
    EXPECT_EQ(sizes, c.expected) << std::hex << c.regs.EAX << " " << c.regs.EBX << " " << c.regs.ECX
                                 << " " << c.regs.EDX;
  }
}

TEST(CacheSizes, FromLeafTwoWithoutExtendedCacheLeaves) {
  // Highest extended leaf 0x80000005 (count 5) or 0x80000008 (count 0): leaf 2
  // decides, whatever the vendor and the extended leaves say.
  struct Case {
    char vendor[13];
    uint32_t maxExt;
  };
  const Case cases[] = {
      {"GenuineIntel", 0},          {"GenuineIntel", 0x80000004}, {"AuthenticAMD", 0x80000005},
      {"AuthenticAMD", 0x80000008}, {"CyrixInstead", 0x80000005},
  };
  for (const Case& c : cases) {
    // EDX 0x0C040843 reads from its low byte as 0x43 for 512 KB of L2, 0x08 for 16 KB of code and
    // 0x0C for 16 KB of data; 0x04 adds nothing.
    SimulatedMachine machine = WithLeaf2(c.vendor, {0x00000001, 0, 0, 0x0C040843}, c.maxExt);
    ScopedMachine installed(machine);
    EXPECT_EQ(FacadeSizes(), (Sizes{16, 16, 512})) << c.vendor << std::hex << c.maxExt;
    EXPECT_EQ(machine.cpuidCount[0x80000005], 0);
    EXPECT_EQ(machine.cpuidCount[0x80000006], 0);
  }
}

TEST(CacheSizes, LeafTwoRefusedGivesZero) {
  SimulatedMachine machine = WithLeaf2("GenuineIntel", {0x00000001, 0, 0, 0x0C040843});
  // Lowers the highest standard leaf to 1, which puts leaf 2 out of range although its answer is
  // still there.
  machine.Leaf(0) = VendorLeaf(1, "GenuineIntel");
  ScopedMachine installed(machine);
  TCacheDescriptors table{};
  // A marker that would itself read as 512 KB of L2, so both clearing and overwriting the table
  // would show.
  table[5] = 0x43;
  EXPECT_FALSE(GetCacheDescriptors(table));
  EXPECT_EQ(table[5], 0x43) << "a refused leaf leaves the table as it was";
  EXPECT_EQ(FacadeSizes(), (Sizes{0, 0, 0}));
  EXPECT_EQ(machine.cpuidCount[2], 0);
}

// Leaf 2 answers differently on every execution, as a processor that needs
// the leaf executed several times does; after the last answer it starts over.
class Leaf2Sequence : public SimulatedMachine {
 public:
  // The list must not be empty, because Cpuid takes a remainder by its size.
  explicit Leaf2Sequence(std::vector<CpuidAnswer> answers)
      : SimulatedMachine({{0, VendorLeaf(2, "GenuineIntel")}}), answers_(std::move(answers)) {}

  // The base call comes first because it counts the execution, and that count selects the answer:
  // the third execution gives index 2, the fourth 3 % 3 = 0.
  CpuidAnswer Cpuid(uint32_t leaf, uint32_t subleaf = 0) override {
    const CpuidAnswer answer = SimulatedMachine::Cpuid(leaf, subleaf);
    if (leaf != 2) return answer;
    return answers_[static_cast<size_t>(cpuidCount[2] - 1) % answers_.size()];
  }

 private:
  std::vector<CpuidAnswer> answers_;
};

TEST(CacheSizes, LeafTwoRunsOnceMoreThanItsCountAndOnlyTheLastAnswerCounts) {
  // The low byte of EAX is the count, 2 in all three answers, so three executions are expected and
  // the third answer is the one returned.
  Leaf2Sequence machine({{0x00000002, 0, 0, 0x0C040843},
                         {0x00000002, 0, 0, 0x08060A41},
                         {0x00000002, 0, 0, 0x06084500}});
  ScopedMachine installed(machine);
  TCpuidRegs regs{};
  EXPECT_TRUE(ReadCacheDescriptors(regs));
  EXPECT_EQ(machine.cpuidCount[2], 3);
  EXPECT_EQ(regs, (TCpuidRegs{0x00000002, 0, 0, 0x06084500}));

  // The answer index is derived from this count, so clearing it also restarts the sequence. Each
  // lookup below then takes three executions, ends on the third answer and leaves the next one at
  // the start: 3 * 3 = 9.
  machine.cpuidCount.clear();
  EXPECT_EQ(CpuL2Cache(), 2048);  // neither 512 nor 128 of the earlier answers
  EXPECT_EQ(CpuL1CodeCache(), 16);
  EXPECT_EQ(CpuL1DataCache(), 0);  // neither 16 nor 8
  EXPECT_EQ(machine.cpuidCount[2], 9);
}

TEST(CacheSizes, FromTheExtendedLeavesAsNumbers) {
  // The L1 sizes are top bytes, 0x40 = 64 and 0x20 = 32, and the L2 size is an upper half, 0x0200
  // = 512. The lower bits are filled too and must not leak into the results.
  SimulatedMachine machine =
      WithExtLeaves("AuthenticAMD", 0x622, {0, 0, 0x40020140, 0x20020140}, {0, 0, 0x02002140, 0});
  ScopedMachine installed(machine);
  EXPECT_TRUE(HasExtCacheLeaves());
  EXPECT_EQ(FacadeSizes(), (Sizes{64, 32, 512}));
  EXPECT_EQ(machine.cpuidCount[2], 0);
}

TEST(CacheSizes, OnlyHighestExtendedLeavesSixAndSevenHaveCacheLeaves) {
  struct Case {
    uint32_t maxExt;
    bool cacheLeaves;
  };
  // The last row has no bit 31 and is still accepted, since the level count derived from it is 6.
  const Case cases[] = {
      {0, false},         {0x80000004, false}, {0x80000005, false}, {0x80000006, true},
      {0x80000007, true}, {0x80000008, false}, {0x80000018, false}, {0x00000006, true},
  };
  for (const Case& c : cases) {
    SimulatedMachine machine = WithLeaf2("AuthenticAMD", {}, c.maxExt);
    ScopedMachine installed(machine);
    EXPECT_EQ(HasExtCacheLeaves(), c.cacheLeaves) << std::hex << c.maxExt;
  }
}

TEST(CacheSizes, AmdFamilySixModelThreeHasA64KbL2) {
  struct Case {
    uint32_t signature;
    int32_t l2;
  };
  // The L2 field 0x00018140 holds 1 in its upper half, so 1 means the leaf was believed and 64
  // means the exception for this vendor, family and model applied.
  const Case cases[] = {
      {0x630, 64},  // whatever leaf 0x80000006 says
      {0x631, 64},
      {0x640, 1},  // the same vendor, model 4
      {0x530, 1},  // family 5
  };
  for (const Case& c : cases) {
    SimulatedMachine machine = WithExtLeaves("AuthenticAMD", c.signature,
                                             {0, 0, 0x40020140, 0x40020140}, {0, 0, 0x00018140, 0});
    ScopedMachine installed(machine);
    EXPECT_EQ(CpuL2Cache(), c.l2) << std::hex << c.signature;
  }
  // The same family and model under another vendor id must read the leaf, which ties the exception
  // to the vendor.
  SimulatedMachine intel =
      WithExtLeaves("GenuineIntel", 0x630, {0, 0, 0, 0}, {0, 0, 0x00018140, 0});
  ScopedMachine installed(intel);
  EXPECT_EQ(CpuL2Cache(), 1);
}

TEST(CacheSizes, CyrixExtendedLeavesHoldDescriptorBytes) {
  // Leaf 0x80000005: descriptors 0x0C and 0x08, size fields 128.
  // Leaf 0x80000006: descriptor 0x44, size field 512.
  const CpuidAnswer l1{0x0000080C, 0, 0x80000000, 0x80000000};
  // Each answer carries two different readings: descriptors 0x0C, 0x08 and 0x44 give 16/16/1024,
  // while the size fields give 128/128/512. The result therefore tells which one was used.
  const CpuidAnswer l2{0x00000044, 0, 0x02000000, 0};
  {
    SimulatedMachine machine = WithExtLeaves("CyrixInstead", 0x600, l1, l2);
    ScopedMachine installed(machine);
    EXPECT_EQ(FacadeSizes(), (Sizes{16, 16, 1024}));
    // Leaf 2 would give the same L1 sizes of 16 and 16, so the count is needed to show where they
    // came from.
    EXPECT_EQ(machine.cpuidCount[2], 0);
  }
  {
    // The Cyrix id compares exactly: another spelling reads the size fields.
    SimulatedMachine machine = WithExtLeaves("cyrixinstead", 0x600, l1, l2);
    ScopedMachine installed(machine);
    EXPECT_EQ(FacadeSizes(), (Sizes{128, 128, 512}));
  }
}

TEST(CacheSizes, ExtendedFieldsDirectly) {
  SimulatedMachine machine = WithLeaf2("AuthenticAMD", {}, 0x80000005);
  // Ones in the lower 24 bits check that just the top byte is taken: 0x40 = 64 and 0x20 = 32. The
  // direct L1 readers need no more than leaf 0x80000005 in range, although HasExtCacheLeaves wants
  // a higher level.
  machine.Leaf(0x80000005) = {0, 0, 0x40FFFFFF, 0x20FFFFFF};
  ScopedMachine installed(machine);
  EXPECT_EQ(ExtL1DataCache(), 64);
  EXPECT_EQ(ExtL1CodeCache(), 32);
  EXPECT_EQ(ExtL2Cache(), 0) << "leaf 0x80000006 lies above the highest extended leaf";
  EXPECT_EQ(machine.cpuidCount[0x80000006], 0);
  TCpuidRegs regs{};
  ReadExtCacheLeaf(7, regs);  // unchecked: any selector but 0 reads leaf 0x80000006
  EXPECT_EQ(regs, (TCpuidRegs{0, 0, 0x01000000, 0}));
}

TEST(CacheSizes, WithoutCpuidEverythingIsZero) {
  SimulatedMachine machine(FlagsModel::i80486);
  ScopedMachine installed(machine);
  EXPECT_FALSE(HasExtCacheLeaves());
  EXPECT_EQ(ExtL1DataCache(), 0);
  EXPECT_EQ(ExtL1CodeCache(), 0);
  EXPECT_EQ(ExtL2Cache(), 0);
  // Nonzero values show that the registers are left alone, not cleared, when there is no CPUID.
  TCpuidRegs regs{1, 2, 3, 4};
  ReadExtCacheLeaf(0, regs);
  EXPECT_EQ(regs, (TCpuidRegs{1, 2, 3, 4}));
  EXPECT_EQ(FacadeSizes(), (Sizes{0, 0, 0}));
  EXPECT_EQ(machine.CpuidExecutions(), 0);
}

}  // namespace
}  // namespace quarzel
