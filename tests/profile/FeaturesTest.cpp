#include "profile/Features.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "Answers.h"

namespace quarzel {
namespace {

constexpr uint32_t kAllBits = 0xFFFFFFFFu;

bool Names(const ProcessorAnswers& processor, const std::string& name) {
  const std::vector<std::string> names = FeatureNames(processor);
  return std::binary_search(names.begin(), names.end(), name);
}

// Each bit has one row; a name has two only where Linux sets it from either
// of two bits, as mba (and one bit two names: invariant TSC).
TEST(FeatureTable, HoldsEachBitOnce) {
  std::set<std::tuple<uint32_t, uint32_t, CpuidRegister, uint8_t>> bits;
  std::multiset<std::string> names;
  for (const FeatureRow& row : FeatureTable()) {
    EXPECT_LT(row.bit, 32) << row.name;
    names.insert(row.name);
    if (std::string(row.name) != "nonstop_tsc") {
      EXPECT_TRUE(bits.insert({row.leaf, row.subleaf, row.reg, row.bit}).second) << row.name;
    }
  }
  for (const std::string& name : names) {
    EXPECT_EQ(names.count(name), name == "mba" ? 2u : 1u) << name;
  }
}

TEST(FeatureNames, NameABitLinuxNamesTwiceOnce) {
  ProcessorAnswers processor = test::Synthetic("AuthenticAMD", 0x10, 0xA60F12);
  processor.answers[{0x10, 0}] = {0, 1u << 3, 0, 0};
  processor.answers[{0x80000000u, 0}] = {0x80000008u, 0, 0, 0};
  processor.answers[{0x80000008u, 0}] = {0, 1u << 6, 0, 0};
  EXPECT_EQ(FeatureNames(processor), std::vector<std::string>{"mba"});
}

// A leaf past the highest one a processor names answers what the processor
// repeats there (old Intel processors repeat their highest leaf; some answer
// leaf 80000000 with unrelated data): none of it is a feature.
TEST(FeatureNames, ReadNothingPastTheLeavesAProcessorAnswers) {
  EXPECT_TRUE(FeatureNames(ProcessorAnswers{}).empty());
  ProcessorAnswers processor = test::Synthetic("GenuineIntel", 2, 0x66A);
  processor.answers[{7, 0}] = {kAllBits, kAllBits, kAllBits, kAllBits};
  processor.answers[{0xD, 1}] = {kAllBits, kAllBits, kAllBits, kAllBits};
  processor.answers[{0x80000000u, 0}] = {0x03020101u, 0, 0, 0x0C040842u};
  processor.answers[{0x80000001u, 0}] = {kAllBits, kAllBits, kAllBits, kAllBits};
  EXPECT_TRUE(FeatureNames(processor).empty());

  processor.answers[{0, 0}].EAX = 0xD;
  processor.answers[{0x80000000u, 0}].EAX = 0x80000001u;
  EXPECT_TRUE(Names(processor, "avx2"));
  EXPECT_TRUE(Names(processor, "xsaves"));
  EXPECT_TRUE(Names(processor, "lm"));
}

// C0000001 is Centaur's and Zhaoxin's: another vendor's answers there name nothing.
TEST(FeatureNames, ReadCentaurLeavesOfCentaurAndZhaoxinOnly) {
  for (const char* vendor : {"GenuineIntel", "AuthenticAMD", "CentaurHauls", "  Shanghai  "}) {
    SCOPED_TRACE(vendor);
    ProcessorAnswers processor = test::Synthetic(vendor, 1, 0x6F0);
    processor.answers[{0xC0000000u, 0}] = {0xC0000001u, 0, 0, 0};
    processor.answers[{0xC0000001u, 0}] = {0, 0, 0, kAllBits};
    const std::string id = vendor;
    EXPECT_EQ(Names(processor, "rng"), id == "CentaurHauls" || id == "  Shanghai  ");
  }
}

}  // namespace
}  // namespace quarzel
