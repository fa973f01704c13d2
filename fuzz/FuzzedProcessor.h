// The processor and clocks a start-up fuzzing input describes, and the way
// back from a recorded processor to such an input (for the seed corpus).
//
// An input is a fixed header, shorter inputs read as if padded with zero
// bytes, followed by CPUID leaves of 17 bytes each. All numbers are
// little-endian.
//
//   offset  size  meaning
//   0       1     flags behaviour: 8086, 80286, 80386, 80486, CPUID (value mod 5)
//   1       1     the registry's ~MHz value: none, REG_DWORD, REG_SZ, REG_BINARY (mod 4)
//   2       4     its number (the text and the bytes are made from it)
//   6       1     tick-count period: 1 + (value mod 64) ms
//   7       4     tick count at virtual time 0
//   11      1     virtual time of one clock read: 100 us * (1 + value mod 64)
//   12      4     time-stamp counter rate in kHz, 0 to 10 GHz (mod 10^7 + 1)
//   16      8     time-stamp counter at virtual time 0
//   24      4     high-resolution counter frequency in Hz, 0 for none
//   28      8     total physical memory, bytes
//   36      8     free physical memory, bytes
//   44      2     the system's processor type: value mod 1000, but 386, 486
//                 and 586 for 0, 1 and 2
//   46      1     bit 0: the system refuses every change of priority
//   47      17n   leaves: a selector byte, then EAX, EBX, ECX, EDX
//
// A selector below 0x80 is the standard leaf of that number; from 0x80 it is
// the extended leaf 0x80000000 + (selector - 0x80). A leaf given twice keeps
// its first answer, as in a recording.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/CpuidRecording.h"
#include "platform/SimulatedMachine.h"

namespace quarzel::fuzz {

inline constexpr size_t kHeaderSize = 47;
inline constexpr size_t kLeafSize = 17;

struct FuzzedProcessor {
  FlagsModel flagsModel = FlagsModel::i80486;
  std::optional<RegistryValue> megahertz;
  uint32_t tickPeriodMs = 1;
  uint32_t tickBase = 0;
  uint64_t readCostNs = 1'000'000;
  uint64_t timeStampHz = 0;
  uint64_t timeStampBase = 0;
  int64_t performanceFrequency = 0;
  uint64_t totalPhys = 0;
  uint64_t availPhys = 0;
  uint32_t processorType = 586;
  bool refusePriorityChanges = false;
  std::map<uint32_t, CpuidAnswer> leaves;
};

FuzzedProcessor DecodeProcessor(const uint8_t* data, size_t size);

// Whether a selector reaches `leaf`: 0 to 0x7F, 0x80000000 to 0x8000007F.
bool SelectorReaches(uint32_t leaf);

// An input for a recorded processor on ordinary clocks (1 GHz, a 10 MHz
// high-resolution counter, 1 ms ticks, 1 ms a clock read: a start-up costs a
// few thousand reads) with 64 MB of memory, on a system that calls it a 586. Leaves outside
// the two ranges a selector reaches are left out.
std::string EncodeRecording(const CpuidRecording& recording);

// The simulated machine the processor runs on: an NT system with fixed names.
SimulatedMachine MachineFor(const FuzzedProcessor& processor);

}  // namespace quarzel::fuzz
