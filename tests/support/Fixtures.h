// Helpers shared by the tests: recorded processors and small synthetic ones.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/CpuidRecording.h"
#include "platform/SimulatedMachine.h"

namespace quarzel::test {

inline std::string FixturePath(const std::string& relative) {
  return std::string(QUARZEL_FIXTURES) + "/" + relative;
}

// A simulated machine answering as the recorded processor tests/fixtures/cpuid/<name>.
inline SimulatedMachine RecordedProcessor(const std::string& name) {
  CpuidRecording leaves = ReadCpuidRecording(FixturePath("cpuid/" + name));
  return leaves ? SimulatedMachine(*leaves) : SimulatedMachine();
}

// Register values spelling a 12-character vendor id: EBX, EDX, ECX.
inline CpuidAnswer VendorLeaf(uint32_t maxLevel, const char (&vendor)[13]) {
  auto word = [&](int at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(vendor[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(vendor[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(vendor[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(vendor[at + 3])) << 24;
  };
  return {maxLevel, word(0), word(8), word(4)};
}

// True when the tests run under an emulator whose processor is not this
// machine's (the 32-bit build under qemu-i386).
inline bool Emulated() { return std::getenv("QUARZEL_EMULATED") != nullptr; }

}  // namespace quarzel::test
