// <windows.h> as this folder includes it, the only place that does: without
// the rarely used parts, and without the min and max macros.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// A macro for __rdtsc there, a method of the machine seam here.
#undef ReadTimeStampCounter

#include <string>

namespace quarzel::windows {

// The system's own words for an error code, as FormatMessageA gives them,
// without the line break at their end.
std::string SystemWords(unsigned long errorCode);

// Raises the registry class's error with this message.
[[noreturn]] void RaiseRegistryError(const std::string& message);

// Whether `name` names a device ("NUL", "CON", "COM1", in any folder and,
// on older Windows, with any extension): its full path is then the device's.
bool IsDeviceName(const std::string& name);

}  // namespace quarzel::windows
