/*
 * Decodes the processor signature, brand index and feature flags from leaves 1 and 0x80000001. The
 * readers query the processor afresh on each call, take one register through LeafRegister and pick
 * bits out of it. A failed query reads as 0, which ends up as family 0, brand 0 or a cleared flag.
 */
#include "processor/Features.h"

#include "processor/Cpuid.h"

namespace quarzel {

namespace {

// One register of a leaf, 0 when the leaf cannot be queried.
uint32_t LeafRegister(uint32_t leaf, uint32_t TCpuidRegs::*field) {
  TCpuidRegs regs{};
  if (!QueryCpuid(leaf, 1, regs)) return 0;
  return regs.*field;
}

}  // namespace

uint32_t GetSignature() { return LeafRegister(CPUID_STD_SIGNATURE, &TCpuidRegs::EAX); }

int32_t GetBrandIndex() {
  return static_cast<int32_t>(LeafRegister(CPUID_STD_SIGNATURE, &TCpuidRegs::EBX) & 0xFF);
}

// Signature 0x1632 splits into type 1, family 6, model 3 and stepping 2.
int32_t SigType(uint32_t value) { return static_cast<int32_t>((value >> 12) & 3); }
// The extended family and model fields higher up are not added, so family and model stay within 0
// to 15.
int32_t SigFamily(uint32_t value) { return static_cast<int32_t>((value >> 8) & 15); }
int32_t SigModel(uint32_t value) { return static_cast<int32_t>((value >> 4) & 15); }
int32_t SigStepping(uint32_t value) { return static_cast<int32_t>(value & 15); }

int32_t GetFamily() {
  const uint32_t signature = GetSignature();
  return signature == 0 ? 0 : SigFamily(signature);
}

int32_t GetModel() {
  const uint32_t signature = GetSignature();
  return signature == 0 ? 0 : SigModel(signature);
}

int32_t GetStepping() {
  const uint32_t signature = GetSignature();
  return signature == 0 ? 0 : SigStepping(signature);
}

bool IsOverDrive() {
  const uint32_t signature = GetSignature();
  // Type 1 marks an OverDrive processor; the test for 0 covers a failed query.
  return signature != 0 && SigType(signature) == 1;
}

uint32_t GetStdFeatures() { return LeafRegister(CPUID_STD_SIGNATURE, &TCpuidRegs::EDX); }

uint32_t GetExtFeatures() { return LeafRegister(CPUID_EXT_SIGNATURE, &TCpuidRegs::EDX); }

// The mask keeps the shift below 32, where it would be undefined; bit 36 therefore tests bit 4.
bool TestBit(uint32_t value, uint8_t bit) { return (value & (1u << (bit & 31))) != 0; }

bool HasStdFeature(uint8_t bit) { return TestBit(GetStdFeatures(), bit); }

bool HasExtFeature(uint8_t bit) { return TestBit(GetExtFeatures(), bit); }

bool HasMMX() { return HasStdFeature(std_feature::kMMX); }
bool HasSSE() { return HasStdFeature(std_feature::kSSE); }
// The meaning of this bit and the next one depends on the vendor, so CpuMMXExt checks the vendor
// before asking.
bool HasAmdMMXExt() { return HasExtFeature(ext_feature::kAmdMMXExt); }
bool HasCyrixMMXExt() { return HasExtFeature(ext_feature::kCyrixMMXExt); }
bool Has3DNow() { return HasExtFeature(ext_feature::k3DNow); }
bool Has3DNowExt() { return HasExtFeature(ext_feature::k3DNowExt); }

}  // namespace quarzel
