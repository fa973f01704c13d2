// The host's system facts, names, directories and registry, on Linux.
#include "platform/HostMachine.h"

namespace quarzel {

// Every field keeps its default of 0, pageSize and numberOfProcessors included, so a caller must
// not divide by them unchecked.
SystemFacts HostMachine::SystemInfo() { return {}; }
MemoryFacts HostMachine::MemoryStatus() { return {}; }
std::optional<VersionFacts> HostMachine::Version() { return std::nullopt; }
std::optional<std::string> HostMachine::ComputerName() { return std::nullopt; }
std::optional<std::string> HostMachine::UserName() { return std::nullopt; }
std::optional<std::string> HostMachine::SystemDirectory() { return std::nullopt; }
std::optional<std::string> HostMachine::WindowsDirectory() { return std::nullopt; }
// Whatever the root and path, the answer is the one for a key that does not exist.
std::optional<RegistryKeyValues> HostMachine::RegistryKey(RegistryRoot, const std::string&) {
  return std::nullopt;
}

}  // namespace quarzel
