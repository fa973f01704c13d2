// The real machine: this processor and this operating system. Declared once
// for every host; each operating system's folder under platform/ (linux/,
// windows/) defines its side.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Host.h"
#include "platform/HostProcessor.h"

namespace quarzel {

// What an open display reports, for the registry's Display\Settings on a host
// whose system keeps no such key itself.
struct DisplayFacts {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
};

class HostMachine : public HostProcessor {
 public:
  using MessageBoxPresenter =
      std::function<int(const std::string& text, const std::string& caption, uint32_t type)>;

  HostMachine();
  ~HostMachine() override;
  HostMachine(const HostMachine&) = delete;
  HostMachine& operator=(const HostMachine&) = delete;

  // The toolkit shows message boxes, once its start-up has installed its
  // presenter; a program that never starts the toolkit (the console tool)
  // cannot show one, and the box's text goes to standard error instead.
  void SetMessageBoxPresenter(MessageBoxPresenter presenter);
  // Set by the toolkit once a display is open. Only the Linux host reads it:
  // Windows keeps its display settings in its own registry.
  void SetDisplayFacts(std::optional<DisplayFacts> facts);

  LogicalProcessors ListLogicalProcessors() override;
  bool RunOnProcessor(uint32_t number, const std::function<void()>& work) override;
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
  // What a host keeps between calls, defined in its own folder.
  struct State;
  std::unique_ptr<State> state_;
  MessageBoxPresenter presenter_;
  std::optional<DisplayFacts> display_;
};

// The host machine as what it is, for the toolkit's start-up.
HostMachine& TheHost();

}  // namespace quarzel
