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
#include "platform/ForwardingMachine.h"
#include "platform/SimulatedMachine.h"

namespace quarzel {

class ReplayMachine : public ForwardingMachine {
 public:
  // `host` answers the operating-system questions; `megahertz` is the
  // recorded processor's clock.
  ReplayMachine(const CpuidRecording& recording, uint32_t megahertz, Machine& host);

  // The recorded processor and its virtual clocks.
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
  uint64_t ReadTimeStampCounter() override { return processor_.ReadTimeStampCounter(); }
  uint32_t TickCount() override { return processor_.TickCount(); }
  int64_t PerformanceFrequency() override { return processor_.PerformanceFrequency(); }
  int64_t PerformanceCounter() override { return processor_.PerformanceCounter(); }
  // Priorities and message boxes stay simulated too: replaying changes
  // nothing of the host and shows it nothing.
  uint32_t GetPriorityClass() override { return processor_.GetPriorityClass(); }
  bool SetPriorityClass(uint32_t value) override { return processor_.SetPriorityClass(value); }
  int32_t GetThreadPriority() override { return processor_.GetThreadPriority(); }
  bool SetThreadPriority(int32_t value) override { return processor_.SetThreadPriority(value); }
  int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type) override {
    return processor_.ShowMessageBox(text, caption, type);
  }

  // The host's, but for what describes the processor.
  SystemFacts SystemInfo() override;
  std::optional<RegistryKeyValues> RegistryKey(RegistryRoot root, const std::string& path) override;

 private:
  SimulatedMachine processor_;
  RegistryKeyValues processorKey_;
};

// The vendor id a recording holds in leaf 0 of its first processor, up to its
// first NUL byte as a registry text would keep it; nullopt for a processor
// without CPUID.
std::optional<std::string> RecordedVendorId(const CpuidRecording& recording);

}  // namespace quarzel
