// Topologies no recorded machine has: none at all, levels out of order, the
// leaves before 0Bh, and more than one package.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "profile/Topology.h"

namespace quarzel::test {
namespace {

constexpr CpuidAnswer kIntelLeaf0(uint32_t highest) {
  return {highest, 0x756E6547, 0x6C65746E, 0x49656E69};
}
constexpr CpuidAnswer kAmdLeaf0 = {0x1, 0x68747541, 0x444D4163, 0x69746E65};

TEST(Topology, NoProcessorsNothingCounted) {
  const Topology topology = DescribeTopology({});
  EXPECT_EQ(topology.packages, 0u);
  EXPECT_EQ(topology.cores, 0u);
  EXPECT_EQ(topology.logicalProcessors, 0u);
  EXPECT_TRUE(topology.coreTypes.empty());
  EXPECT_TRUE(topology.caches.empty());
}

// Leaf 0Bh with the core level first and SMT second; the L3 says 256 may
// share it, more than a package holds: two packages have two L3s.
TEST(Topology, LevelsInAnyOrderAndNoCacheBeyondAPackage) {
  MachineAnswers machine;
  for (const uint32_t apicId : {0x00, 0x01, 0x02, 0x03, 0x10, 0x11, 0x12, 0x13}) {
    machine.push_back(Answering({
        {{0, 0}, kIntelLeaf0(0xB)},
        {{4, 0}, {0x0003C163, 0x03C0003F, 0x1FFF, 0}},  // 8 MB L3 for 256
        {{0xB, 0}, {4, 8, 0x0200, apicId}},             // core level: shift 4
        {{0xB, 1}, {1, 2, 0x0101, apicId}},             // SMT: shift 1
    }));
  }
  const Topology topology = DescribeTopology(machine);
  EXPECT_EQ(topology.packages, 2u);
  EXPECT_EQ(topology.cores, 4u);
  EXPECT_EQ(topology.logicalProcessors, 8u);
  EXPECT_EQ(topology.caches, std::vector<CacheLevel>{Cache(3, kUnified, 8192, 16, 64, 8192, 4, 2)});
}

// A Pentium 4 with Hyper-Threading: leaf 1 reserves two ids a package, and
// without leaf 4 a package has one core; its leaf 2 caches belong to the core.
TEST(Topology, LegacyIntelThreadsShareTheirCoresCaches) {
  MachineAnswers machine;
  for (const uint32_t apicId : {0u, 1u}) {
    machine.push_back(Answering({
        {{0, 0}, kIntelLeaf0(2)},
        {{1, 0}, {0xF29, apicId << 24 | 0x020800, 0, 1u << 28}},
        {{2, 0}, {0x665B5001, 0, 0, 0x007B7040}},
    }));
  }
  const Topology topology = DescribeTopology(machine);
  EXPECT_EQ(topology.cores, 1u);
  EXPECT_EQ(topology.logicalProcessors, 2u);
  EXPECT_EQ(topology.caches, (std::vector<CacheLevel>{Cache(1, kData, 8, 4, 64, 32, 2, 1),
                                                      Cache(2, kUnified, 512, 8, 64, 1024, 2, 1)}));
}

// A dual-core Athlon 64 X2: 80000008h ECX says two cores (NC = 1); each has
// its own L1 and L2.
TEST(Topology, LegacyAmdCoresFromTheirCount) {
  MachineAnswers machine;
  for (const uint32_t apicId : {0u, 1u}) {
    machine.push_back(Answering({
        {{0, 0}, kAmdLeaf0},
        {{1, 0}, {0x20FB1, apicId << 24 | 0x020800, 0, 1u << 28}},
        {{0x80000000, 0}, {0x80000008, 0, 0, 0}},
        {{0x80000005, 0}, {0, 0, 0x40020140, 0x40020140}},
        {{0x80000006, 0}, {0, 0, 0x02008140, 0}},
        {{0x80000008, 0}, {0x3028, 0, 0x01, 0}},
    }));
  }
  const Topology topology = DescribeTopology(machine);
  EXPECT_EQ(topology.packages, 1u);
  EXPECT_EQ(topology.cores, 2u);
  EXPECT_EQ(topology.caches, (std::vector<CacheLevel>{Cache(1, kData, 64, 2, 64, 512, 1, 2),
                                                      Cache(1, kInstruction, 64, 2, 64, 512, 1, 2),
                                                      Cache(2, kUnified, 512, 16, 64, 512, 1, 2)}));
}

}  // namespace
}  // namespace quarzel::test
