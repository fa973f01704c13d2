// The levels of the x86-64 psABI's table "x86-64 micro-architecture levels":
// a processor with every bit reaches v4, and each missing bit takes it down to
// the level below the first one that lists it.
#include "profile/Level.h"

#include <gtest/gtest.h>

#include "Answers.h"

namespace quarzel {
namespace {

constexpr uint32_t kAllBits = 0xFFFFFFFFu;

ProcessorAnswers EveryBit() {
  ProcessorAnswers processor = test::Synthetic("AuthenticAMD", 7, 0xA60F12);
  processor.answers[{1, 0}] = {0xA60F12, 0, kAllBits, kAllBits};
  processor.answers[{7, 0}] = {0, kAllBits, kAllBits, kAllBits};
  processor.answers[{0x80000000u, 0}] = {0x80000001u, 0, 0, 0};
  processor.answers[{0x80000001u, 0}] = {0, 0, kAllBits, kAllBits};
  return processor;
}

struct Missing {
  const char* what;
  uint32_t leaf;
  uint32_t CpuidAnswer::*reg;
  int bit;
  std::optional<int> level;
};

// clang-format off
const Missing kMissing[] = {
    {"AVX512VL",   7,           &CpuidAnswer::EBX, 31, 3},
    {"AVX512F",    7,           &CpuidAnswer::EBX, 16, 3},
    {"OSXSAVE",    1,           &CpuidAnswer::ECX, 27, 2},
    {"LZCNT",      0x80000001u, &CpuidAnswer::ECX,  5, 2},
    {"AVX2",       7,           &CpuidAnswer::EBX,  5, 2},
    {"LAHF-SAHF",  0x80000001u, &CpuidAnswer::ECX,  0, 1},
    {"CMPXCHG16B", 1,           &CpuidAnswer::ECX, 13, 1},
    {"SSE2",       1,           &CpuidAnswer::EDX, 26, std::nullopt},
    {"long mode",  0x80000001u, &CpuidAnswer::EDX, 29, std::nullopt},
};
// clang-format on

TEST(X86_64Level, IsTheLevelBelowTheFirstOneAMissingBitBelongsTo) {
  EXPECT_EQ(X86_64Level(EveryBit()), 4);
  EXPECT_EQ(X86_64Level(ProcessorAnswers{}), std::nullopt);
  for (const Missing& missing : kMissing) {
    SCOPED_TRACE(missing.what);
    ProcessorAnswers processor = EveryBit();
    processor.answers[{missing.leaf, 0}].*missing.reg &= ~(1u << missing.bit);
    EXPECT_EQ(X86_64Level(processor), missing.level);
  }
}

// Leaf 7 beyond the processor's highest leaf: AVX2 and the rest are not there.
TEST(X86_64Level, ReadsNoLeafPastTheHighest) {
  ProcessorAnswers processor = EveryBit();
  processor.answers[{0, 0}].EAX = 6;
  EXPECT_EQ(X86_64Level(processor), 2);
}

}  // namespace
}  // namespace quarzel
