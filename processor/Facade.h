// The facade: the Cpu... functions the program calls. Those of the signature,
// features and serial number answer -1, False or an empty text on a
// processor without CPUID, without any further query.
#pragma once

#include <cstdint>
#include <string>

#include "processor/Vendor.h"

namespace quarzel {

TCpuVendorKind CpuVendor();

int32_t CpuFamily();
int32_t CpuModel();
int32_t CpuBrand();
bool CpuOverDrive();
bool CpuStdFeature(uint8_t bit);
bool CpuMMX();
bool CpuMMXExt();
bool CpuSSE();
bool Cpu3DNow();
bool Cpu3DNowExt();
bool CpuTestBit(uint32_t value, uint8_t bit);

std::string CpuSerialNumber();

int32_t CpuL1DataCache();
int32_t CpuL1CodeCache();
int32_t CpuL2Cache();

// The processor name by the naming catalogue (Naming.h) for the current vendor
// kind, and the vendor's short name followed by it.
std::string CpuName();
std::string CpuFullName();

}  // namespace quarzel
