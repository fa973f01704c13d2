// Signature and feature flags of leaves 1 and 0x80000001. These library
// functions answer 0 or False when a query fails; the facade functions (Cpu...)
// are in Facade.h.
#pragma once

#include <cstdint>

namespace quarzel {

uint32_t GetSignature();
int32_t GetBrandIndex();
int32_t SigType(uint32_t value);
int32_t SigFamily(uint32_t value);
int32_t SigModel(uint32_t value);
int32_t SigStepping(uint32_t value);
int32_t GetFamily();
int32_t GetModel();
int32_t GetStepping();
bool IsOverDrive();
uint32_t GetStdFeatures();
uint32_t GetExtFeatures();
// Only the low five bits of `bit` count.
bool TestBit(uint32_t value, uint8_t bit);
bool HasStdFeature(uint8_t bit);
bool HasExtFeature(uint8_t bit);
bool HasMMX();
bool HasSSE();
bool HasAmdMMXExt();
bool HasCyrixMMXExt();
bool Has3DNow();
bool Has3DNowExt();

}  // namespace quarzel
