// A machine that wraps another: every question goes to the inner machine
// until a subclass answers it itself.
#pragma once

#include "platform/Machine.h"

namespace quarzel {

// Overriding one operation changes only the calls made through this object. The inner machine is
// never told of its wrapper, so when one of its operations calls another, its own version runs,
// not the subclass's. Related operations may need overriding together: with only
// ListLogicalProcessors changed, the inner machine still decides which numbers RunOnProcessor
// accepts.
class ForwardingMachine : public Machine {
 public:
  // Keeps a reference without owning it, so `inner` must outlive this object. It may itself be a
  // forwarding machine, which lets wrappers be stacked.
  explicit ForwardingMachine(Machine& inner) : inner_(inner) {}

  FlagsReadings ToggleEflags(uint32_t mask) override { return inner_.ToggleEflags(mask); }
  FlagsReadings ToggleAlignmentCheck() override { return inner_.ToggleAlignmentCheck(); }
  uint16_t ProbeFlags16(uint16_t highBits) override { return inner_.ProbeFlags16(highBits); }
  // A default argument comes from the static type of the call, not from the override that runs, so
  // an override must repeat the same 0.
  CpuidAnswer Cpuid(uint32_t leaf, uint32_t subleaf = 0) override {
    return inner_.Cpuid(leaf, subleaf);
  }
  LogicalProcessors ListLogicalProcessors() override { return inner_.ListLogicalProcessors(); }
  // `work` runs inside the inner call, so whatever it throws passes through here.
  bool RunOnProcessor(uint32_t number, const std::function<void()>& work) override {
    return inner_.RunOnProcessor(number, work);
  }
  uint64_t ReadTimeStampCounter() override { return inner_.ReadTimeStampCounter(); }
  uint32_t TickCount() override { return inner_.TickCount(); }
  int64_t PerformanceFrequency() override { return inner_.PerformanceFrequency(); }
  int64_t PerformanceCounter() override { return inner_.PerformanceCounter(); }
  uint32_t GetPriorityClass() override { return inner_.GetPriorityClass(); }
  bool SetPriorityClass(uint32_t value) override { return inner_.SetPriorityClass(value); }
  int32_t GetThreadPriority() override { return inner_.GetThreadPriority(); }
  bool SetThreadPriority(int32_t value) override { return inner_.SetThreadPriority(value); }
  SystemFacts SystemInfo() override { return inner_.SystemInfo(); }
  MemoryFacts MemoryStatus() override { return inner_.MemoryStatus(); }
  std::optional<VersionFacts> Version() override { return inner_.Version(); }
  std::optional<std::string> ComputerName() override { return inner_.ComputerName(); }
  std::optional<std::string> UserName() override { return inner_.UserName(); }
  std::optional<std::string> SystemDirectory() override { return inner_.SystemDirectory(); }
  std::optional<std::string> WindowsDirectory() override { return inner_.WindowsDirectory(); }
  std::optional<RegistryKeyValues> RegistryKey(RegistryRoot root,
                                               const std::string& path) override {
    return inner_.RegistryKey(root, path);
  }
  char DecimalSeparator() override { return inner_.DecimalSeparator(); }
  int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type) override {
    return inner_.ShowMessageBox(text, caption, type);
  }

 protected:
  // Protected so that an override can ask the inner machine first and then alter its answer.
  Machine& inner_;
};

}  // namespace quarzel
