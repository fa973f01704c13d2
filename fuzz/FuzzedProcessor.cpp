/*
 * Maps a fuzzing input to the processor, clocks and memory of one simulated machine.
 * DecodeProcessor reads the fixed header and then the leaves into a FuzzedProcessor, and
 * MachineFor copies that into a SimulatedMachine with fixed system names. EncodeRecording goes the
 * other way for a recorded processor, so its sequence of writes must follow the offsets
 * DecodeProcessor reads.
 */
#include "fuzz/FuzzedProcessor.h"

#include <cstring>
#include <iterator>

#include "platform/WinApi.h"  // the processor types

namespace quarzel::fuzz {

namespace {

constexpr uint32_t kExtendedLeaves = 0x80000000;
constexpr uint8_t kExtendedSelector = 0x80;

// Starts at the last, most significant byte and shifts it up as the others follow: 10 27 gives
// 0x27, then 0x2710, or 10000. At most 8 bytes fit the result.
uint64_t Little(const uint8_t* bytes, size_t size) {
  uint64_t value = 0;
  for (size_t i = size; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

void PutLittle(std::string& out, uint64_t value, size_t size) {
  for (size_t i = 0; i < size; ++i) out += static_cast<char>(value >> (8 * i));
}

}  // namespace

FuzzedProcessor DecodeProcessor(const uint8_t* data, size_t size) {
  uint8_t header[kHeaderSize] = {};
  // Copying into a zeroed array pads short inputs, so the fixed offsets below can be read whatever
  // the size.
  std::memcpy(header, data, size < kHeaderSize ? size : kHeaderSize);
  FuzzedProcessor processor;
  // The cast relies on FlagsModel counting from 0 in the header's order; EncodeRecording's 3 and 4
  // rely on it too.
  processor.flagsModel = static_cast<FlagsModel>(header[0] % 5);
  const auto number = static_cast<uint32_t>(Little(header + 2, 4));
  switch (header[1] % 4) {
    case 0:
      break;
    case 1:
      processor.megahertz = RegistryValue{REG_DWORD, "", number};
      break;
    case 2:
      processor.megahertz = RegistryValue{REG_SZ, std::to_string(number), 0};
      break;
    case 3:
      // Built from a pointer range, so zero bytes stay in the value and it is four bytes long
      // whatever they are.
      processor.megahertz = RegistryValue{REG_BINARY, std::string(header + 2, header + 6), 0};
      break;
  }
  // Adding 1 keeps the period from being zero: a byte of 0 gives 1 ms, 63 gives 64 ms, and 64
  // gives 1 ms again.
  processor.tickPeriodMs = 1 + header[6] % 64;
  processor.tickBase = static_cast<uint32_t>(Little(header + 7, 4));
  // Coarse on purpose: a read costs some microseconds of real time under the
  // sanitizers, and finer steps find nothing that coarse ones miss.
  processor.readCostNs = 100'000 * (1 + header[11] % 64);
  // The modulus is one above the limit so that 10'000'000 kHz itself can occur. Little returns 64
  // bits, which leaves room for the step from kHz to Hz.
  processor.timeStampHz = Little(header + 12, 4) % 10'000'001 * 1000;
  processor.timeStampBase = Little(header + 16, 8);
  processor.performanceFrequency = static_cast<int64_t>(Little(header + 24, 4));
  processor.totalPhys = Little(header + 28, 8);
  processor.availPhys = Little(header + 36, 8);
  const auto type = static_cast<uint32_t>(Little(header + 44, 2) % 1000);
  constexpr uint32_t kIntelTypes[] = {PROCESSOR_INTEL_386, PROCESSOR_INTEL_486,
                                      PROCESSOR_INTEL_PENTIUM};
  // Small values stand for the three Intel constants, which one value in a thousand each would
  // seldom hit; any other value passes through unchanged.
  processor.processorType = type < std::size(kIntelTypes) ? kIntelTypes[type] : type;
  processor.refusePriorityChanges = (header[46] & 1) != 0;
  // Takes whole leaves only; an input no longer than the header yields none.
  for (size_t at = kHeaderSize; at + kLeafSize <= size; at += kLeafSize) {
    const uint8_t selector = data[at];
    const uint32_t leaf =
        selector < kExtendedSelector ? selector : kExtendedLeaves + (selector - kExtendedSelector);
    const uint8_t* registers = data + at + 1;
    processor.leaves.emplace(leaf, CpuidAnswer{static_cast<uint32_t>(Little(registers, 4)),
                                               static_cast<uint32_t>(Little(registers + 4, 4)),
                                               static_cast<uint32_t>(Little(registers + 8, 4)),
                                               static_cast<uint32_t>(Little(registers + 12, 4))});
  }
  return processor;
}

bool SelectorReaches(uint32_t leaf) {
  return leaf < kExtendedSelector ||
         (leaf >= kExtendedLeaves && leaf - kExtendedLeaves < kExtendedSelector);
}

// The field widths written before the leaves must add up to kHeaderSize: 1+1+4+1+4+1+4+8+4+8+8+2+1
// = 47. A field of another width would shift everything after it.
std::string EncodeRecording(const CpuidRecording& recording) {
  std::string out;
  PutLittle(out, recording ? 4 : 3, 1);  // CPUID, or a 486 without it
  PutLittle(out, 1, 1);                  // ~MHz as REG_DWORD
  PutLittle(out, 1000, 4);
  PutLittle(out, 0, 1);           // 1 ms ticks
  PutLittle(out, 0, 4);           // from 0
  // Stored as the factor less one: 100'000 ns * (1 + 9) is 1'000'000 ns.
  PutLittle(out, 9, 1);           // 1 ms a read
  PutLittle(out, 1'000'000, 4);   // 1 GHz
  PutLittle(out, 0, 8);           // from 0
  PutLittle(out, 10'000'000, 4);  // 10 MHz
  PutLittle(out, uint64_t{64} << 20, 8);
  PutLittle(out, uint64_t{700} << 10, 8);
  PutLittle(out, 2, 2);  // a 586
  PutLittle(out, 0, 1);  // priorities may change
  // Without a recording the header alone is the input and decodes to no leaves. A recording that
  // is present must hold at least one processor, since front() is read next.
  if (!recording) return out;
  // The harness's processor answers subleaf 0 of the first processor, as the
  // program reads it.
  for (const auto& [question, answer] : recording->front().answers) {
    const uint32_t leaf = question.leaf;
    // Decoded leaves are keyed by leaf alone, so another subleaf would compete with subleaf 0 for
    // the same entry.
    if (question.subleaf != 0 || !SelectorReaches(leaf)) continue;
    // Undoes the selector mapping of DecodeProcessor: leaf 0x80000008 becomes 0x80 + 8 = 0x88.
    PutLittle(out, leaf < kExtendedLeaves ? leaf : kExtendedSelector + (leaf - kExtendedLeaves), 1);
    for (const uint32_t value : {answer.EAX, answer.EBX, answer.ECX, answer.EDX}) {
      PutLittle(out, value, 4);
    }
  }
  return out;
}

SimulatedMachine MachineFor(const FuzzedProcessor& processor) {
  SimulatedMachine machine(processor.leaves);
  machine.flagsModel = processor.flagsModel;
  machine.tickPeriodMs = processor.tickPeriodMs;
  machine.tickBase = processor.tickBase;
  machine.readCostNs = processor.readCostNs;
  machine.timeStampHz = processor.timeStampHz;
  machine.timeStampBase = processor.timeStampBase;
  machine.performanceFrequency = processor.performanceFrequency;
  machine.memoryFacts.totalPhys = processor.totalPhys;
  machine.memoryFacts.availPhys = processor.availPhys;
  machine.systemFacts.processorType = processor.processorType;
  machine.systemFacts.processorLevel = 5;
  machine.refusePriorityChanges = processor.refusePriorityChanges;
  machine.versionFacts = VersionFacts{5, 1, 2600, 2, "Service Pack 2"};
  machine.computerName = "FUZZ";
  machine.userName = "fuzz";
  machine.systemDirectory = "C:\\WINDOWS\\system32";
  machine.windowsDirectory = "C:\\WINDOWS";
  machine.SetRegistryValue(RegistryRoot::LocalMachine, kWindowsNtRegistryKey, "ProductName",
                           {REG_SZ, "Fuzzed System", 0});
  machine.SetRegistryValue(RegistryRoot::LocalMachine, kWindowsNtRegistryKey, "CurrentBuildNumber",
                           {REG_SZ, "2600", 0});
  // The key is added even when there is no ~MHz value, so such an input describes a missing value
  // under an existing key.
  machine.AddRegistryKey(RegistryRoot::LocalMachine, kProcessorRegistryKey);
  if (processor.megahertz) {
    machine.SetRegistryValue(RegistryRoot::LocalMachine, kProcessorRegistryKey, "~MHz",
                             *processor.megahertz);
  }
  return machine;
}

}  // namespace quarzel::fuzz
