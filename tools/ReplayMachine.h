// A recorded processor on this machine's operating system.
//
// The processor answers CPUID from a recording and runs on virtual clocks, so
// the measurements of start-up cost no real time and give the same figures on
// every run: the time-stamp counter runs at the recorded processor's clock,
// the tick count advances in whole milliseconds and every clock read costs
// 20 microseconds of virtual time. Everything the operating system tells
// (version, memory, names, directories, registry, decimal separator) comes
// from the host, except what describes the processor: the system information's
// processor fields and the registry key of the first processor. Each recorded
// logical processor answers from its own section; the program runs on the
// first.
#pragma once

#include <cstdint>

#include "platform/CpuidRecording.h"
#include "tools/VirtualClockMachine.h"

namespace quarzel {

class ReplayMachine : public VirtualClockMachine {
 public:
  // `host` answers the operating-system questions; `megahertz` is the
  // recorded processor's clock.
  ReplayMachine(const CpuidRecording& recording, uint32_t megahertz, Machine& host);

  // The recorded processor; its clocks are the virtual ones.
  FlagsReadings ToggleEflags(uint32_t mask) override { return processor_.ToggleEflags(mask); }
  FlagsReadings ToggleAlignmentCheck() override { return processor_.ToggleAlignmentCheck(); }
  uint16_t ProbeFlags16(uint16_t highBits) override { return processor_.ProbeFlags16(highBits); }
  CpuidAnswer Cpuid(uint32_t leaf, uint32_t subleaf = 0) override {
    return processor_.Cpuid(leaf, subleaf);
  }
  LogicalProcessors ListLogicalProcessors() override { return processor_.ListLogicalProcessors(); }
  bool RunOnProcessor(uint32_t number, const std::function<void()>& work) override {
    return processor_.RunOnProcessor(number, work);
  }

  // The host's, but for what describes the processor.
  SystemFacts SystemInfo() override;
  std::optional<RegistryKeyValues> RegistryKey(RegistryRoot root, const std::string& path) override;

 private:
  RegistryKeyValues processorKey_;
};

// The vendor id a recording holds in leaf 0 of its first processor, up to its
// first NUL byte as a registry text would keep it; nullopt for a processor
// without CPUID.
std::optional<std::string> RecordedVendorId(const CpuidRecording& recording);

}  // namespace quarzel
