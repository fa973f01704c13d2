// Message boxes on Windows: the system's own, shown as the toolkit shows
// every box.
#pragma once

#include <cstdint>
#include <string>

namespace quarzel::win32 {

// A modal message box; returns the Windows button id pressed.
int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type);

}  // namespace quarzel::win32
