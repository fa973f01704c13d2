#include "processor/Cache.h"

#include <span>

namespace quarzel {

namespace {

struct DescriptorSize {
  int32_t descriptor;
  int32_t sizeKb;
};

// descriptor  size in KB
constexpr DescriptorSize kL1DataDescriptors[] = {
    {0x0A, 8},
    {0x0C, 16},
};

// descriptor  size in KB
constexpr DescriptorSize kL1CodeDescriptors[] = {
    {0x06, 8},
    {0x08, 16},
};

// descriptor  size in KB (0x40: no L2 cache, which ends the scan)
// clang-format off
constexpr DescriptorSize kL2Descriptors[] = {
    {0x40,    0},
    {0x41,  128},
    {0x42,  256},
    {0x43,  512},
    {0x44, 1024},
    {0x45, 2048},
    {0x82,  256},
    {0x83,  512},
    {0x84, 1024},
    {0x85, 2048},
};
// clang-format on

// The size of the first entry in entry order that `known` lists; 0 if none.
int32_t LookUp(const TCacheDescriptors& table, std::span<const DescriptorSize> known) {
  for (const int32_t entry : table) {
    for (const DescriptorSize& row : known) {
      if (row.descriptor == entry) return row.sizeKb;
    }
  }
  return 0;
}

int32_t ExtL1Leaf(uint32_t TCpuidRegs::*field) {
  TCpuidRegs regs{};
  ReadExtCacheLeaf(0, regs);
  return static_cast<int32_t>((regs.*field >> 24) & 0xFF);
}

}  // namespace

bool HasExtCacheLeaves() { return GetExtLevelCount() >= 6; }

void ReadExtCacheLeaf(int32_t selector, TCpuidRegs& Regs) {
  if (!CpuidAvailable()) return;
  CpuidLeaf = selector == 0 ? CPUID_EXT_L1CACHE : CPUID_EXT_L2CACHE;
  ExecuteCpuid(Regs);
}

bool ReadCacheDescriptors(TCpuidRegs& Regs) {
  if (!QueryCpuid(CPUID_STD_CACHE, 1, Regs)) return false;
  // The first answer says how often the leaf must run; the last answer counts.
  const uint8_t times = static_cast<uint8_t>(Regs.EAX & 0xFF);
  if (times <= 1) return true;
  return QueryCpuid(CPUID_STD_CACHE, times, Regs);
}

void StoreDescriptorBytes(uint32_t value, int32_t group, TCacheDescriptors& table) {
  const size_t first = 4 * static_cast<size_t>(group - 1);
  for (size_t byte = 0; byte < 4; ++byte) {
    table.at(first + byte) = static_cast<int32_t>((value >> (8 * byte)) & 0xFF);
  }
}

bool SplitDescriptors(const TCpuidRegs& Regs, TCacheDescriptors& table) {
  StoreDescriptorBytes(Regs.EAX, 1, table);
  StoreDescriptorBytes(Regs.EBX, 2, table);
  StoreDescriptorBytes(Regs.ECX, 3, table);
  StoreDescriptorBytes(Regs.EDX, 4, table);
  return true;
}

bool GetCacheDescriptors(TCacheDescriptors& table) {
  TCpuidRegs regs{};
  if (!ReadCacheDescriptors(regs)) return false;
  return SplitDescriptors(regs, table);
}

int32_t DescL1DataSize(const TCacheDescriptors& table) { return LookUp(table, kL1DataDescriptors); }

int32_t DescL1CodeSize(const TCacheDescriptors& table) { return LookUp(table, kL1CodeDescriptors); }

int32_t DescL2Size(const TCacheDescriptors& table) { return LookUp(table, kL2Descriptors); }

int32_t ExtL1DataCache() { return ExtL1Leaf(&TCpuidRegs::ECX); }

int32_t ExtL1CodeCache() { return ExtL1Leaf(&TCpuidRegs::EDX); }

int32_t ExtL2Cache() {
  TCpuidRegs regs{};
  if (!QueryCpuid(CPUID_EXT_L2CACHE, 1, regs)) return 0;
  return static_cast<int32_t>(regs.ECX >> 16);
}

}  // namespace quarzel
