// Signature and feature flags of leaves 1 and 0x80000001. These library
// functions answer 0 or False when a query fails; the facade functions (Cpu...)
// are in Facade.h.
#pragma once

#include <cstdint>

namespace quarzel {

// The feature flags the library names, by the names the processor manuals
// give them: bit numbers in the standard feature flags (leaf 1 EDX)...
namespace std_feature {
inline constexpr uint8_t kTSC = 4;    // time-stamp counter
inline constexpr uint8_t kPSN = 18;   // processor serial number
inline constexpr uint8_t kACPI = 22;  // thermal monitor and clock control
inline constexpr uint8_t kMMX = 23;
inline constexpr uint8_t kSSE = 25;
inline constexpr uint8_t kSSE2 = 26;
}  // namespace std_feature

// ...and in the extended ones (leaf 0x80000001 EDX), where vendors differ.
namespace ext_feature {
inline constexpr uint8_t kAmdMMXExt = 22;
inline constexpr uint8_t kCyrixMMXExt = 24;
inline constexpr uint8_t k3DNowExt = 30;
inline constexpr uint8_t k3DNow = 31;
}  // namespace ext_feature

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
