// Another machine without a screen to show message boxes on: every question
// goes to that machine, but message boxes are kept instead of shown, so that
// the report tool can tell when start-up ended in an error box.
#pragma once

#include <vector>

#include "platform/SimulatedMachine.h"

namespace quarzel {

class HeadlessMachine : public Machine {
 public:
  explicit HeadlessMachine(Machine& inner) : inner_(inner) {}

  // Every message box asked for, in order. None is answered: each returns 0,
  // as a box that could not be shown.
  const std::vector<ShownMessageBox>& MessageBoxes() const { return boxes_; }

  FlagsReadings ToggleEflags(uint32_t mask) override { return inner_.ToggleEflags(mask); }
  FlagsReadings ToggleAlignmentCheck() override { return inner_.ToggleAlignmentCheck(); }
  uint16_t ProbeFlags16(uint16_t highBits) override { return inner_.ProbeFlags16(highBits); }
  CpuidAnswer Cpuid(uint32_t leaf) override { return inner_.Cpuid(leaf); }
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
  int MessageBox(const std::string& text, const std::string& caption, uint32_t type) override {
    boxes_.push_back({text, caption, type});
    return 0;
  }

 private:
  Machine& inner_;
  std::vector<ShownMessageBox> boxes_;
};

}  // namespace quarzel
