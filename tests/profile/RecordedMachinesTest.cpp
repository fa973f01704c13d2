// Every recorded machine: its packages, cores, threads, core types and caches,
// and the counter frequency it states. The expected values are the vendors'
// own figures for each product (the sources are named at each test); the
// geometry (ways, line, sets) of each cache is the manual's decoding of its
// leaf: Intel SDM vol. 2A, CPUID leaf 04H and "Encoding of CPUID Leaf 2
// Descriptors"; AMD APM vol. 3, CPUID Fn8000_001D, Fn8000_0005 and Fn8000_0006.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "profile/Tsc.h"

namespace quarzel::test {
namespace {

struct ExpectedType {
  CoreKind kind;
  uint32_t cores;
  uint32_t logicalProcessors;
  size_t representative;
  std::vector<CacheLevel> caches;
};

void ExpectTopology(const MachineAnswers& machine, uint32_t packages, uint32_t cores,
                    uint32_t logicalProcessors, const std::vector<ExpectedType>& types,
                    const std::vector<CacheLevel>& caches) {
  const Topology topology = DescribeTopology(machine);
  EXPECT_EQ(topology.packages, packages);
  EXPECT_EQ(topology.cores, cores);
  EXPECT_EQ(topology.logicalProcessors, logicalProcessors);
  EXPECT_EQ(topology.caches, caches);
  ASSERT_EQ(topology.coreTypes.size(), types.size());
  for (size_t i = 0; i < types.size(); ++i) {
    SCOPED_TRACE("core type " + std::to_string(i));
    EXPECT_EQ(topology.coreTypes[i].kind, types[i].kind);
    EXPECT_EQ(topology.coreTypes[i].cores, types[i].cores);
    EXPECT_EQ(topology.coreTypes[i].logicalProcessors, types[i].logicalProcessors);
    EXPECT_EQ(topology.coreTypes[i].representative, types[i].representative);
    EXPECT_EQ(topology.coreTypes[i].caches, types[i].caches);
  }
}

// --- today's processors (tests/fixtures/cpuid-modern/)

// Intel's 12th Generation Core processors datasheet, vol. 1, and the i9-12900K's
// product page: 8 performance cores of two threads, each with 1.25 MB
// of L2 (48 KB L1 data, 32 KB L1 instruction), 8 efficiency cores of one
// thread, 2 MB of L2 to each module of four (32 KB L1 data, 64 KB L1
// instruction), 30 MB of L3 shared by all. The counter: leaf 15H, the 38.4 MHz
// crystal times 166/2.
TEST(RecordedMachine, IntelCoreI9_12900K) {
  const MachineAnswers machine = ModernRecording("intel-core-i9-12900k.txt");
  const CacheLevel l3 = Cache(3, kUnified, 30720, 12, 64, 40960, 24, 1);
  const std::vector<CacheLevel> performance = {Cache(1, kData, 48, 12, 64, 64, 2, 8),
                                               Cache(1, kInstruction, 32, 8, 64, 64, 2, 8),
                                               Cache(2, kUnified, 1280, 10, 64, 2048, 2, 8), l3};
  const std::vector<CacheLevel> efficiency = {Cache(1, kData, 32, 8, 64, 64, 1, 8),
                                              Cache(1, kInstruction, 64, 8, 64, 128, 1, 8),
                                              Cache(2, kUnified, 2048, 16, 64, 2048, 4, 2), l3};
  ExpectTopology(machine, 1, 16, 24,
                 {{CoreKind::Performance, 8, 16, 0, performance},
                  {CoreKind::Efficiency, 8, 8, 16, efficiency}},
                 {performance[0], efficiency[0], performance[1], efficiency[1], performance[2],
                  efficiency[2], l3});
  EXPECT_DOUBLE_EQ(StatedTscMhz(machine[0]).value(), 3187.2);
}

// AMD's product page of the Ryzen AI 9 HX 370: 12 cores, 24 threads, 4 Zen 5 and
// 8 Zen 5c cores, 12 MB of L2 (1 MB a core), 24 MB of L3: 16 MB to the Zen 5
// complex, 8 MB to the Zen 5c one; Fn8000_0026 tells the kinds apart (APM
// vol. 3: CoreType 0 performance, 1 efficiency).
TEST(RecordedMachine, AmdRyzenAi9_HX370) {
  const MachineAnswers machine = ModernRecording("amd-ryzen-ai-9-hx-370.txt");
  const CacheLevel l1d = Cache(1, kData, 48, 12, 64, 64, 2, 4);
  const CacheLevel l1i = Cache(1, kInstruction, 32, 8, 64, 64, 2, 4);
  const CacheLevel l2 = Cache(2, kUnified, 1024, 16, 64, 1024, 2, 4);
  const CacheLevel zen5L3 = Cache(3, kUnified, 16384, 16, 64, 16384, 8, 1);
  const CacheLevel zen5cL3 = Cache(3, kUnified, 8192, 16, 64, 8192, 16, 1);
  auto times = [](CacheLevel cache, uint32_t instances) {
    cache.instances = instances;
    return cache;
  };
  ExpectTopology(
      machine, 1, 12, 24,
      {{CoreKind::Performance, 4, 8, 0, {l1d, l1i, l2, zen5L3}},
       {CoreKind::Efficiency, 8, 16, 8, {times(l1d, 8), times(l1i, 8), times(l2, 8), zen5cL3}}},
      {times(l1d, 12), times(l1i, 12), times(l2, 12), zen5L3, zen5cL3});
  EXPECT_EQ(StatedTscMhz(machine[0]), std::nullopt);
}

// --- machines with one kind of core: the caches of all are the caches of the
// one General core type.

struct OneKind {
  const char* file;
  const char* source;  // where the expected values come from
  uint32_t cores;
  uint32_t logicalProcessors;
  std::vector<CacheLevel> caches;
  std::optional<double> tscMhz;
  friend void PrintTo(const OneKind& machine, std::ostream* out) { *out << machine.file; }
};

std::string TestName(const testing::TestParamInfo<OneKind>& info) {
  std::string name = info.param.file;
  name = name.substr(0, name.find('.'));
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

void ExpectOneKind(const MachineAnswers& machine, const OneKind& expected) {
  SCOPED_TRACE(expected.source);
  ExpectTopology(
      machine, 1, expected.cores, expected.logicalProcessors,
      {{CoreKind::General, expected.cores, expected.logicalProcessors, 0, expected.caches}},
      expected.caches);
  const std::optional<double> mhz = StatedTscMhz(machine.at(0));
  ASSERT_EQ(mhz.has_value(), expected.tscMhz.has_value());
  if (mhz) {
    EXPECT_DOUBLE_EQ(*mhz, *expected.tscMhz);
  }
}

// Today's (tests/fixtures/cpuid-modern/), every logical processor recorded.
class ModernOneKindMachine : public testing::TestWithParam<OneKind> {};

TEST_P(ModernOneKindMachine, CoresThreadsAndCaches) {
  ExpectOneKind(ModernRecording(GetParam().file), GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    RecordedMachine, ModernOneKindMachine,
    testing::Values(
        OneKind{"intel-core-i3-n305.txt",
                "the i3-N305's product page: 8 efficiency cores of one thread, 6 MB "
                "of L3; the Gracemont modules' 2 MB of L2 to four cores; the counter: "
                "38.4 MHz times 94/2",
                8,
                8,
                {Cache(1, kData, 32, 8, 64, 64, 1, 8), Cache(1, kInstruction, 64, 8, 64, 128, 1, 8),
                 Cache(2, kUnified, 2048, 16, 64, 2048, 4, 2),
                 Cache(3, kUnified, 6144, 12, 64, 8192, 8, 1)},
                1804.8},
        OneKind{"intel-core-i7-6700k.txt",
                "the i7-6700K's product page: 4 cores, 8 threads, 8 MB of L3; the "
                "Skylake core's 32 KB L1 caches and 256 KB L2 (Intel's optimization reference "
                "manual, the Skylake cache table); leaf 15H names no crystal: leaf 16H's "
                "4000 MHz base",
                4,
                8,
                {Cache(1, kData, 32, 8, 64, 64, 2, 4), Cache(1, kInstruction, 32, 8, 64, 64, 2, 4),
                 Cache(2, kUnified, 256, 4, 64, 1024, 2, 4),
                 Cache(3, kUnified, 8192, 16, 64, 8192, 8, 1)},
                4000.0},
        OneKind{"amd-ryzen-5-7600x.txt",
                "AMD's product page of the Ryzen 5 7600X: 6 cores, 12 threads, 6 MB of L2 (1 MB a "
                "core), 32 MB of L3 in one core complex; Zen 4's 32 KB L1 caches (PPR for "
                "family 19h model 61h); no counter frequency stated",
                6,
                12,
                {Cache(1, kData, 32, 8, 64, 64, 2, 6), Cache(1, kInstruction, 32, 8, 64, 64, 2, 6),
                 Cache(2, kUnified, 1024, 8, 64, 2048, 2, 6),
                 Cache(3, kUnified, 32768, 16, 64, 32768, 12, 1)},
                std::nullopt},
        OneKind{
            "amd-ryzen-9-3900x.txt",
            "AMD's product page of the Ryzen 9 3900X: 12 cores, 24 threads, 6 MB of L2 (512 KB "
            "a core), 64 MB of L3: four core complexes of three cores, each with 16 MB "
            "(PPR for family 17h model 71h; leaf 80000006h's 64 MB is the sum)",
            12,
            24,
            {Cache(1, kData, 32, 8, 64, 64, 2, 12), Cache(1, kInstruction, 32, 8, 64, 64, 2, 12),
             Cache(2, kUnified, 512, 8, 64, 1024, 2, 12),
             Cache(3, kUnified, 16384, 16, 64, 16384, 6, 4)},
            std::nullopt},
        OneKind{"zhaoxin-kx-6640ma.txt",
                "Zhaoxin's product page of the KX-6640MA: 4 cores, 4 threads, 4 MB of L2 shared by "
                "all, no L3; 32 KB L1 caches; no counter frequency stated",
                4,
                4,
                {Cache(1, kData, 32, 8, 64, 64, 1, 4), Cache(1, kInstruction, 32, 8, 64, 64, 1, 4),
                 Cache(2, kUnified, 4096, 16, 64, 4096, 4, 1)},
                std::nullopt}),
    TestName);

// Older ones (tests/fixtures/cpuid/), one logical processor each: their
// caches from leaf 2's descriptors or 80000005h/80000006h; none states its
// counter's frequency.
class OlderRecordedMachine : public testing::TestWithParam<OneKind> {};

TEST_P(OlderRecordedMachine, OneCoreWithItsCaches) {
  ExpectOneKind(OlderRecording(GetParam().file), GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    RecordedMachine, OlderRecordedMachine,
    testing::Values(
        OneKind{
            "pentium-ii-dixon.txt",
            "Mobile Pentium II datasheet: 16 KB + 16 KB L1, 256 KB L2 on the die "
            "(descriptors 0CH, 08H, 42H)",
            1,
            1,
            {Cache(1, kData, 16, 4, 32, 128, 1, 1), Cache(1, kInstruction, 16, 4, 32, 128, 1, 1),
             Cache(2, kUnified, 256, 4, 32, 2048, 1, 1)},
            std::nullopt},
        OneKind{
            "pentium-iii-katmai.txt",
            "Pentium III (Katmai) datasheet: 16 KB + 16 KB L1, 512 KB L2 (descriptor 43H)",
            1,
            1,
            {Cache(1, kData, 16, 4, 32, 128, 1, 1), Cache(1, kInstruction, 16, 4, 32, 128, 1, 1),
             Cache(2, kUnified, 512, 4, 32, 4096, 1, 1)},
            std::nullopt},
        OneKind{
            "pentium-iii-coppermine.txt",
            "Pentium III (Coppermine) datasheet: 256 KB 8-way L2 on the die (descriptor 82H)",
            1,
            1,
            {Cache(1, kData, 16, 4, 32, 128, 1, 1), Cache(1, kInstruction, 16, 4, 32, 128, 1, 1),
             Cache(2, kUnified, 256, 8, 32, 1024, 1, 1)},
            std::nullopt},
        OneKind{"pentium-4-1600.txt",
                "Pentium 4 (Northwood) datasheet: 8 KB L1 data, 512 KB L2 (descriptors 66H, "
                "7BH); its trace cache holds micro-ops, not bytes",
                1,
                1,
                {Cache(1, kData, 8, 4, 64, 32, 1, 1), Cache(2, kUnified, 512, 8, 64, 1024, 1, 1)},
                std::nullopt},
        OneKind{
            "k6-2-chomper.txt",
            "AMD-K6-2 data sheet: 32 KB + 32 KB 2-way L1; the L2 is on the board",
            1,
            1,
            {Cache(1, kData, 32, 2, 32, 512, 1, 1), Cache(1, kInstruction, 32, 2, 32, 512, 1, 1)},
            std::nullopt},
        OneKind{
            "k6-iii-sharptooth.txt",
            "AMD-K6-III data sheet: 32 KB + 32 KB L1, 256 KB 4-way L2 on the die",
            1,
            1,
            {Cache(1, kData, 32, 2, 32, 512, 1, 1), Cache(1, kInstruction, 32, 2, 32, 512, 1, 1),
             Cache(2, kUnified, 256, 4, 32, 2048, 1, 1)},
            std::nullopt},
        OneKind{
            "athlon-pluto.txt",
            "AMD Athlon (model 2) data sheet: 64 KB + 64 KB 2-way L1, 512 KB 2-way L2",
            1,
            1,
            {Cache(1, kData, 64, 2, 64, 512, 1, 1), Cache(1, kInstruction, 64, 2, 64, 512, 1, 1),
             Cache(2, kUnified, 512, 2, 64, 4096, 1, 1)},
            std::nullopt},
        OneKind{
            "duron-spitfire.txt",
            "AMD Duron (model 3) data sheet: 64 KB 16-way L2; its revision guide: "
            "80000006h says 1 KB",
            1,
            1,
            {Cache(1, kData, 64, 2, 64, 512, 1, 1), Cache(1, kInstruction, 64, 2, 64, 512, 1, 1),
             Cache(2, kUnified, 64, 16, 64, 64, 1, 1)},
            std::nullopt},
        OneKind{
            "via-samuel-2.txt",
            "VIA C3 (Samuel 2) data sheet: 64 KB + 64 KB 4-way L1, 64 KB 4-way L2, given "
            "in the L1 leaf's layout",
            1,
            1,
            {Cache(1, kData, 64, 4, 32, 512, 1, 1), Cache(1, kInstruction, 64, 4, 32, 512, 1, 1),
             Cache(2, kUnified, 64, 4, 32, 512, 1, 1)},
            std::nullopt},
        OneKind{"qemu-dhyana.txt",
                "Hygon Dhyana, a Zen core (AMD PPR for family 17h model 01h): 32 KB 8-way L1 "
                "data, 64 KB 4-way L1 instruction, 512 KB 8-way L2, 8 MB 16-way L3; without "
                "the topology extensions 80000005h/80000006h describe them",
                1,
                1,
                {Cache(1, kData, 32, 8, 64, 64, 1, 1), Cache(1, kInstruction, 64, 4, 64, 256, 1, 1),
                 Cache(2, kUnified, 512, 8, 64, 1024, 1, 1),
                 Cache(3, kUnified, 8192, 16, 64, 8192, 1, 1)},
                std::nullopt}),
    TestName);

}  // namespace
}  // namespace quarzel::test
