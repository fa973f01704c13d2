// The real machine on Linux: this processor and this system.
#pragma once

#include <functional>

#include "platform/Host.h"
#include "platform/HostProcessor.h"

namespace quarzel {

// What an open X display reports, for Display\Settings.
struct DisplayFacts {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
};

class HostMachine : public HostProcessor {
 public:
  using MessageBoxPresenter =
      std::function<int(const std::string& text, const std::string& caption, uint32_t type)>;

  // The windowing layer shows message boxes; without it a box cannot be shown
  // and its text goes to standard error instead.
  void SetMessageBoxPresenter(MessageBoxPresenter presenter);
  // Set by the windowing layer once a display is open.
  void SetDisplayFacts(std::optional<DisplayFacts> facts);

  uint32_t TickCount() override;
  int64_t PerformanceFrequency() override;
  int64_t PerformanceCounter() override;
  uint32_t GetPriorityClass() override;
  bool SetPriorityClass(uint32_t priorityClass) override;
  int32_t GetThreadPriority() override;
  bool SetThreadPriority(int32_t priority) override;
  SystemFacts SystemInfo() override;
  MemoryFacts MemoryStatus() override;
  std::optional<VersionFacts> Version() override;
  std::optional<std::string> ComputerName() override;
  std::optional<std::string> UserName() override;
  std::optional<std::string> SystemDirectory() override;
  std::optional<std::string> WindowsDirectory() override;
  std::optional<RegistryKeyValues> RegistryKey(RegistryRoot root, const std::string& path) override;
  char DecimalSeparator() override;
  int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type) override;

 private:
  MessageBoxPresenter presenter_;
  std::optional<DisplayFacts> display_;
  // The nice values behind the last priorities read, so that writing back a
  // saved priority restores the exact nice value it was read from.
  int processNiceRead_ = 0;
  uint32_t processClassRead_ = 0;
  int threadNiceRead_ = 0;
  int32_t threadPriorityRead_ = -1000;
};

// The host machine as what it is on Linux, for the windowing layer.
HostMachine& TheLinuxHost();

}  // namespace quarzel
