// The facade: the Cpu... functions the program calls. Those of the signature,
// features and serial number answer -1, False or an empty text on a
// processor without CPUID, without any further query. The vendor kind
// (CpuVendor) is in Vendor.h, the processor's names (CpuName, CpuFullName) in
// Naming.h.
#pragma once

#include <cstdint>
#include <string>

namespace quarzel {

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

}  // namespace quarzel
