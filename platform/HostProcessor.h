// The processor side of every host machine: CPUID, RDTSC and the flags
// experiments by the instructions themselves, the same on every operating
// system. Each host derives from it and adds its system's side.
#pragma once

#include "platform/Machine.h"

namespace quarzel {

class HostProcessor : public Machine {
 public:
  FlagsReadings ToggleEflags(uint32_t mask) override;
  FlagsReadings ToggleAlignmentCheck() override;
  uint16_t ProbeFlags16(uint16_t highBits) override;
  CpuidAnswer Cpuid(uint32_t leaf, uint32_t subleaf = 0) override;
  uint64_t ReadTimeStampCounter() override;
};

}  // namespace quarzel
