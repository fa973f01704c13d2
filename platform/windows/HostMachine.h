// The real machine on Windows: this processor and the Windows API.
#pragma once

#include "platform/Host.h"
#include "platform/HostProcessor.h"

namespace quarzel {

// Puts the host's queries straight to Windows and holds no fields of its own, so failure shows in
// return values such as 0, false or an empty optional.
class HostMachine : public HostProcessor {
 public:
  // Wraps to 0 after about 49.7 days of uptime, so take differences unsigned.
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
  // Empty when the key cannot be opened; a failure while reading its values raises the registry's
  // error instead.
  std::optional<RegistryKeyValues> RegistryKey(RegistryRoot root, const std::string& path) override;
  // Falls back to '.' unless the user's separator is exactly one byte.
  char DecimalSeparator() override;
  int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type) override;
};

}  // namespace quarzel
