// The system's message box, modal to the whole program.

#include "toolkit/win32/MessageBox.h"

#include <vector>

#include "platform/windows/Windows.h"

namespace quarzel::win32 {

namespace {

BOOL CALLBACK AddThreadWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> ThreadWindows() {
  std::vector<HWND> windows;
  ::EnumThreadWindows(::GetCurrentThreadId(), AddThreadWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// The box's owner: the active window, or else the window that holds the
// program's taskbar button (shown, and owned by nobody).
HWND MessageBoxOwner(const std::vector<HWND>& windows) {
  if (HWND active = ::GetActiveWindow()) return active;
  for (HWND window : windows) {
    if (::IsWindowVisible(window) && !::GetWindow(window, GW_OWNER)) return window;
  }
  return nullptr;
}

}  // namespace

// A message box as the toolkit shows one: owned by the active window and
// modal to the whole program (every other window disabled while it is up, so
// no second box can be stacked by clicking behind it), and never under a
// window that stays on top: those step back while it is up.
int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type) {
  const std::vector<HWND> windows = ThreadWindows();
  HWND owner = MessageBoxOwner(windows);
  std::vector<HWND> disabled, topmost;
  for (HWND window : windows) {
    if (!::IsWindowVisible(window)) continue;
    if (::GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) {
      topmost.push_back(window);
      ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // The box disables its owner itself, and enables it again in time for
    // the owner to be active when the box is gone.
    if (window != owner && ::IsWindowEnabled(window)) {
      disabled.push_back(window);
      ::EnableWindow(window, FALSE);
    }
  }
  const int answer = ::MessageBoxA(owner, text.c_str(), caption.c_str(), type);
  for (HWND window : disabled) {
    if (::IsWindow(window)) ::EnableWindow(window, TRUE);
  }
  for (HWND window : topmost) {
    if (::IsWindow(window)) {
      ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  if (owner && ::IsWindow(owner)) ::SetActiveWindow(owner);
  return answer;
}

}  // namespace quarzel::win32
