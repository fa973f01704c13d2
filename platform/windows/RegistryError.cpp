// The registry's error, raised for the host's registry calls. Apart from
// them because the registry class's header and <windows.h> name the same
// things.
#include "platform/Registry.h"

namespace quarzel::windows {

// Declared in Windows.h, which this file cannot include.
[[noreturn]] void RaiseRegistryError(const std::string& message) {
  throw ERegistryException(message);
}

}  // namespace quarzel::windows
