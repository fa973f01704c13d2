/*
 * Answers the program's questions about the processor, putting a CPUID presence check in front of
 * the signature, feature and serial-number readers. Cache sizes come from one of three sources:
 * leaf 2 descriptors when the extended cache leaves are not there, descriptors inside the extended
 * leaves for Cyrix, and plain sizes in those leaves otherwise.
 */
#include "processor/Facade.h"

#include "processor/Cache.h"
#include "processor/Cpuid.h"
#include "processor/Features.h"
#include "processor/Serial.h"
#include "processor/Vendor.h"

namespace quarzel {

namespace {

// Compared with the model alone; the family is not looked at.
constexpr int32_t kFirstModelWithSerialNumber = 7;
// Family 6 model 3 of AMD reports a wrong L2 size in leaf 0x80000006; its L2
// cache is 64 KB.
constexpr int32_t kAmdFamily6Model3L2 = 64;

// Cyrix puts descriptor bytes, not sizes, into the extended cache leaves.
bool ExtCacheLeavesHoldDescriptors() { return GetVendorID() == kCyrixVendorId; }

// The registers start at zero because ReadExtCacheLeaf leaves them alone without CPUID; the table
// then holds only zeros and the lookup answers 0.
int32_t DescriptorsOfExtLeaf(int32_t selector, int32_t (*lookup)(const TCacheDescriptors&)) {
  TCpuidRegs regs{};
  ReadExtCacheLeaf(selector, regs);
  TCacheDescriptors table{};
  SplitDescriptors(regs, table);
  return lookup(table);
}

// The result of GetCacheDescriptors can be ignored: on failure the table keeps its zeros, no size
// table lists descriptor 0, and the lookup answers 0 for not found.
int32_t DescriptorsOfLeaf2(int32_t (*lookup)(const TCacheDescriptors&)) {
  TCacheDescriptors table{};
  GetCacheDescriptors(table);
  return lookup(table);
}

}  // namespace

int32_t CpuFamily() { return CpuPresent() ? GetFamily() : -1; }
int32_t CpuModel() { return CpuPresent() ? GetModel() : -1; }
int32_t CpuBrand() { return CpuPresent() ? GetBrandIndex() : -1; }
bool CpuOverDrive() { return CpuPresent() && IsOverDrive(); }
bool CpuStdFeature(uint8_t bit) { return CpuPresent() && HasStdFeature(bit); }
bool CpuMMX() { return CpuPresent() && HasMMX(); }
bool CpuSSE() { return CpuPresent() && HasSSE(); }
bool Cpu3DNow() { return CpuPresent() && Has3DNow(); }
bool Cpu3DNowExt() { return CpuPresent() && Has3DNowExt(); }

bool CpuMMXExt() {
  if (!CpuPresent()) return false;
  // The two vendors put their MMX extensions on different bits.
  switch (CpuVendor()) {
    case vkAMD:
      return HasAmdMMXExt();
    case vkCyrix:
      return HasCyrixMMXExt();
    default:
      return false;
  }
}

bool CpuTestBit(uint32_t value, uint8_t bit) { return TestBit(value, bit); }

std::string CpuSerialNumber() {
  if (!CpuPresent()) return "";
  // The model is read only once the flag is known to be set. Model 6 gives an empty text even with
  // the flag.
  if (CpuStdFeature(std_feature::kPSN) && CpuModel() >= kFirstModelWithSerialNumber) {
    return GetSerialNumber();
  }
  return "";
}

int32_t CpuL1DataCache() {
  // This test comes first because the two returns below read extended leaves, which the processor
  // must report before their contents mean anything.
  if (!HasExtCacheLeaves()) return DescriptorsOfLeaf2(DescL1DataSize);
  if (ExtCacheLeavesHoldDescriptors()) return DescriptorsOfExtLeaf(0, DescL1DataSize);
  return ExtL1DataCache();
}

int32_t CpuL1CodeCache() {
  if (!HasExtCacheLeaves()) return DescriptorsOfLeaf2(DescL1CodeSize);
  if (ExtCacheLeavesHoldDescriptors()) return DescriptorsOfExtLeaf(0, DescL1CodeSize);
  return ExtL1CodeCache();
}

int32_t CpuL2Cache() {
  if (!HasExtCacheLeaves()) return DescriptorsOfLeaf2(DescL2Size);
  if (ExtCacheLeavesHoldDescriptors()) return DescriptorsOfExtLeaf(1, DescL2Size);
  // Standing after the two checks above, the fixed size applies only where ExtL2Cache would
  // otherwise be asked.
  if (CpuVendor() == vkAMD && CpuFamily() == 6 && CpuModel() == 3) return kAmdFamily6Model3L2;
  return ExtL2Cache();
}

}  // namespace quarzel
