// Cache geometry: L1 data, L1 code and L2 sizes in KB from the extended cache
// leaves (as numbers, or as descriptor bytes on Cyrix) or from the leaf 2
// descriptor bytes. A size of 0 means not found.
#pragma once

#include <array>
#include <cstdint>

#include "processor/Cpuid.h"

namespace quarzel {

// Sixteen descriptor bytes; entry 1 of the tables is index 0 here: EAX bytes
// 0-3 at indexes 0-3, EBX at 4-7, ECX at 8-11, EDX at 12-15.
using TCacheDescriptors = std::array<int32_t, 16>;

bool HasExtCacheLeaves();
// selector 0 reads leaf 0x80000005, any other 0x80000006; no range check.
void ReadExtCacheLeaf(int32_t selector, TCpuidRegs& Regs);
bool ReadCacheDescriptors(TCpuidRegs& Regs);
// group 1..4
void StoreDescriptorBytes(uint32_t value, int32_t group, TCacheDescriptors& table);
bool SplitDescriptors(const TCpuidRegs& Regs, TCacheDescriptors& table);
bool GetCacheDescriptors(TCacheDescriptors& table);
int32_t DescL1DataSize(const TCacheDescriptors& table);
int32_t DescL1CodeSize(const TCacheDescriptors& table);
int32_t DescL2Size(const TCacheDescriptors& table);
int32_t ExtL1DataCache();
int32_t ExtL1CodeCache();
int32_t ExtL2Cache();

}  // namespace quarzel
