// The cache leaves on answers no recorded processor gave: the bounds, the
// fields that mean "no cache", and the rows chosen by family and model.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "profile/Caches.h"

namespace quarzel::test {
namespace {

constexpr CpuidAnswer kIntelLeaf0 = {0x4, 0x756E6547, 0x6C65746E, 0x49656E69};  // GenuineIntel
constexpr CpuidAnswer kL1Data = {0x00000121, 0x01C0003F, 0x3F, 0};  // 32 KB, 8-way, 64 sets

TEST(Leaf4, AGeometryBeyondThirtyTwoBitsOfKilobytesIsLeftOut) {
  // 1024 ways x 1024 partitions x 4096-byte lines x 2^32 sets: 2^64 bytes.
  const ProcessorAnswers processor = Answering({
      {{0, 0}, kIntelLeaf0},
      {{4, 0}, {0x00000143, 0xFFFFFFFF, 0xFFFFFFFF, 0}},
      {{4, 1}, {0x00000143, 0x0000003F, 0xFFFFFFFF, 0}},  // 256 GB: still too many sets
      {{4, 2}, kL1Data},
  });
  EXPECT_EQ(ProcessorCaches(processor),
            std::vector<CacheLevel>{Cache(1, kData, 32, 8, 64, 64, 1, 1)});
}

TEST(Leaf4, ALeafThatNeverEndsIsReadUpToItsBound) {
  ProcessorAnswers processor = Answering({{{0, 0}, kIntelLeaf0}});
  for (uint32_t subleaf = 0; subleaf < 1000; ++subleaf) processor.answers[{4, subleaf}] = kL1Data;
  EXPECT_EQ(ProcessorCaches(processor).size(), kMaxCacheSubleaves);
}

TEST(Leaf4, ReservedTypesAndLevelZeroAreSkippedAndFullAssociativityHasNoWays) {
  const ProcessorAnswers processor = Answering({
      {{0, 0}, kIntelLeaf0},
      {{4, 0}, {0x00000124, 0x01C0003F, 0x3F, 0}},  // type 4: reserved
      {{4, 1}, {0x00000001, 0x01C0003F, 0x3F, 0}},  // level 0
      {{4, 2}, {0x00000323, 0x0FC0003F, 0, 0}},     // fully associative: 64 lines of 64 B
      {{4, 3}, kL1Data},
  });
  EXPECT_EQ(ProcessorCaches(processor),
            (std::vector<CacheLevel>{Cache(1, kUnified, 4, 0, 64, 1, 1, 1),
                                     Cache(1, kData, 32, 8, 64, 64, 1, 1)}));
}

TEST(Leaf2, Descriptor49IsTheL3OnlyOfFamily0FModel06) {
  // 49H, and 0AH in a register whose bit 31 says it holds none.
  auto leaf2 = [](uint32_t signature) {
    return Answering({{{0, 0}, {2, 0x756E6547, 0x6C65746E, 0x49656E69}},
                      {{1, 0}, {signature, 0, 0, 0}},
                      {{2, 0}, {0x00004901, 0, 0x8000000A, 0}}});
  };
  EXPECT_EQ(ProcessorCaches(leaf2(0x00000F60)),
            std::vector<CacheLevel>{Cache(3, kUnified, 4096, 16, 64, 4096, 0, 1)});
  EXPECT_EQ(ProcessorCaches(leaf2(0x00010676)),
            std::vector<CacheLevel>{Cache(2, kUnified, 4096, 16, 64, 4096, 0, 1)});
}

TEST(ExtendedLeaves, AssociativityCodesWithoutACacheAndFullAssociativity) {
  auto l2 = [](uint32_t ecx) {
    return ProcessorCaches(
        Answering({{{0x80000000, 0}, {0x80000006, 0, 0, 0}}, {{0x80000006, 0}, {0, 0, ecx, 0}}}));
  };
  EXPECT_EQ(l2(0x02000140), std::vector<CacheLevel>{});  // code 0: no L2
  EXPECT_EQ(l2(0x02007140), std::vector<CacheLevel>{});  // code 7: reserved
  EXPECT_EQ(l2(0x02009140), std::vector<CacheLevel>{});  // code 9: described by 8000001Dh
  // The Ryzen 9 3900X's L3 register without its 8000001Dh: 64 MB in all, in
  // caches it does not say how many of, so none is listed.
  EXPECT_EQ(ProcessorCaches(Answering({{{0x80000000, 0}, {0x80000006, 0, 0, 0}},
                                       {{0x80000006, 0}, {0, 0, 0, 0x02009140}}})),
            std::vector<CacheLevel>{});
  EXPECT_EQ(l2(0x0200F140), std::vector<CacheLevel>{Cache(2, kUnified, 512, 0, 64, 1, 0, 1)});
  EXPECT_EQ(l2(0x0200E140), std::vector<CacheLevel>{Cache(2, kUnified, 512, 128, 64, 64, 0, 1)});
}

}  // namespace
}  // namespace quarzel::test
