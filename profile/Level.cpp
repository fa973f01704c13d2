#include "profile/Level.h"

#include "profile/Features.h"

namespace quarzel {

namespace {

constexpr CpuidRegister EBX = CpuidRegister::EBX;
constexpr CpuidRegister ECX = CpuidRegister::ECX;
constexpr CpuidRegister EDX = CpuidRegister::EDX;

struct LevelRow {
  int level;  // the first level that asks for the bit
  FeatureRow bit;
};

// The psABI's table "x86-64 micro-architecture levels", each feature as the
// SDM vol. 2A and the APM vol. 3 place it. The baseline's SCE (SYSCALL) is
// left out: every processor with long mode has it there, and Intel's reads 0
// outside 64-bit mode, so a recording made by a 32-bit program lacks it.
// clang-format off
constexpr LevelRow kLevels[] = {
    {1, {"LM", 0x80000001, 0, EDX, 29}},
    {1, {"CMOV", 1, 0, EDX, 15}},        {1, {"CX8", 1, 0, EDX, 8}},
    {1, {"FPU", 1, 0, EDX, 0}},          {1, {"FXSR", 1, 0, EDX, 24}},
    {1, {"MMX", 1, 0, EDX, 23}},         {1, {"SSE", 1, 0, EDX, 25}},
    {1, {"SSE2", 1, 0, EDX, 26}},
    {2, {"CMPXCHG16B", 1, 0, ECX, 13}},  {2, {"LAHF-SAHF", 0x80000001, 0, ECX, 0}},
    {2, {"POPCNT", 1, 0, ECX, 23}},      {2, {"SSE3", 1, 0, ECX, 0}},
    {2, {"SSE4_1", 1, 0, ECX, 19}},      {2, {"SSE4_2", 1, 0, ECX, 20}},
    {2, {"SSSE3", 1, 0, ECX, 9}},
    {3, {"AVX", 1, 0, ECX, 28}},         {3, {"AVX2", 7, 0, EBX, 5}},
    {3, {"BMI1", 7, 0, EBX, 3}},         {3, {"BMI2", 7, 0, EBX, 8}},
    {3, {"F16C", 1, 0, ECX, 29}},        {3, {"FMA", 1, 0, ECX, 12}},
    {3, {"LZCNT", 0x80000001, 0, ECX, 5}}, {3, {"MOVBE", 1, 0, ECX, 22}},
    {3, {"OSXSAVE", 1, 0, ECX, 27}},
    {4, {"AVX512F", 7, 0, EBX, 16}},     {4, {"AVX512BW", 7, 0, EBX, 30}},
    {4, {"AVX512CD", 7, 0, EBX, 28}},    {4, {"AVX512DQ", 7, 0, EBX, 17}},
    {4, {"AVX512VL", 7, 0, EBX, 31}},
};
// clang-format on

}  // namespace

std::optional<int> X86_64Level(const ProcessorAnswers& processor) {
  // The highest level below the first one a missing bit belongs to.
  int reached = 4;
  for (const LevelRow& row : kLevels) {
    if (!Reports(processor, row.bit) && row.level <= reached) reached = row.level - 1;
  }
  if (reached == 0) return std::nullopt;
  return reached;
}

}  // namespace quarzel
