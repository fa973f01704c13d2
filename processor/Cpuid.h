// CPUID access: the only part of the processor library that touches the
// processor. Every other function reaches it through QueryCpuid (validated)
// or ExecuteCpuid (raw).
#pragma once

#include <cstdint>

#include "platform/Machine.h"

namespace quarzel {

// The answer of one CPUID execution; bytes of a field are taken least
// significant first.
using TCpuidRegs = CpuidAnswer;

// The leaves the library reads.
constexpr uint32_t CPUID_STD_MAXLEVEL = 0x00000000;
constexpr uint32_t CPUID_STD_SIGNATURE = 0x00000001;
constexpr uint32_t CPUID_STD_CACHE = 0x00000002;
constexpr uint32_t CPUID_STD_SERIAL = 0x00000003;
constexpr uint32_t CPUID_EXT_MAXLEVEL = 0x80000000;
constexpr uint32_t CPUID_EXT_SIGNATURE = 0x80000001;
constexpr uint32_t CPUID_EXT_L1CACHE = 0x80000005;
constexpr uint32_t CPUID_EXT_L2CACHE = 0x80000006;

// The leaf ExecuteCpuid executes; set by every caller just before.
extern uint32_t CpuidLeaf;
// Outcome of the last query: 0 success, -1 no CPUID, -2 leaf out of range.
extern int32_t CpuidStatus;

bool CpuidAvailable();
void ExecuteCpuid(TCpuidRegs& Regs);
uint32_t GetMaxStdLevel();
uint32_t GetMaxExtLevel();
int32_t GetExtLevelCount();
bool QueryCpuid(uint32_t Leaf, uint8_t Repeat, TCpuidRegs& Regs);
bool CpuPresent();

}  // namespace quarzel
