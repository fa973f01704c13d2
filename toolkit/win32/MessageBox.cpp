// The system's message box, modal to the whole program. The box disables
// only its owner; the program's other windows are disabled here while it is
// up, so that no second box can be stacked by clicking behind it.
//
// Windows activates another window the moment a box goes: its owner if that
// can be activated, or else some other program's. So every window disabled
// here is enabled again while the box is still up, just before it hides, as
// the box enables its owner itself; then the owner is the window that comes
// back, and with it the control that had the focus.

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
// program's taskbar button (shown, and owned by nobody or asking for one).
HWND MessageBoxOwner(const std::vector<HWND>& windows) {
  if (HWND active = ::GetActiveWindow()) return active;
  for (HWND window : windows) {
    if (!::IsWindowVisible(window)) continue;
    if ((::GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW) ||
        !::GetWindow(window, GW_OWNER)) {
      return window;
    }
  }
  return nullptr;
}

bool IsDialog(HWND window) {
  char kind[16] = {};
  ::GetClassNameA(window, kind, sizeof kind);
  return std::string(kind) == "#32770";
}

// The windows one box keeps disabled, enabled again when the box is about to
// hide (or, should it never hide, when it is destroyed or has returned).
struct ModalBox {
  HWND owner = nullptr;
  HWND box = nullptr;  // known from the first message it is sent
  std::vector<HWND> disabled;
  ModalBox* outer = nullptr;

  void EnableAgain() {
    for (HWND window : disabled) {
      if (::IsWindow(window)) ::EnableWindow(window, TRUE);
    }
    disabled.clear();
  }
};

// The box being shown on this thread, innermost first.
thread_local ModalBox* shown = nullptr;

// Sees each message sent to the box before the box does.
LRESULT CALLBACK BeforeTheBox(int code, WPARAM sentHere, LPARAM message) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(message);
  if (code == HC_ACTION && shown && sent) {
    if (!shown->box && IsDialog(sent->hwnd) && ::GetWindow(sent->hwnd, GW_OWNER) == shown->owner) {
      shown->box = sent->hwnd;
    }
    if (sent->hwnd == shown->box) {
      const bool hiding =
          sent->message == WM_WINDOWPOSCHANGING &&
          (reinterpret_cast<const WINDOWPOS*>(sent->lParam)->flags & SWP_HIDEWINDOW) != 0;
      if (hiding || sent->message == WM_DESTROY) shown->EnableAgain();
    }
  }
  return ::CallNextHookEx(nullptr, code, sentHere, message);
}

}  // namespace

// Never under a window that stays on top: those step back while it is up.
int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type) {
  const std::vector<HWND> windows = ThreadWindows();
  ModalBox modal;
  modal.owner = MessageBoxOwner(windows);
  std::vector<HWND> topmost;
  for (HWND window : windows) {
    if (!::IsWindowVisible(window)) continue;
    if (::GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) {
      topmost.push_back(window);
      ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // The box disables its owner itself, and enables it again in time.
    if (window != modal.owner && ::IsWindowEnabled(window)) {
      modal.disabled.push_back(window);
      ::EnableWindow(window, FALSE);
    }
  }
  HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, BeforeTheBox, nullptr, ::GetCurrentThreadId());
  modal.outer = shown;
  shown = &modal;
  const int answer = ::MessageBoxA(modal.owner, text.c_str(), caption.c_str(), type);
  shown = modal.outer;
  if (hook) ::UnhookWindowsHookEx(hook);
  modal.EnableAgain();
  for (HWND window : topmost) {
    if (::IsWindow(window)) {
      ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  if (modal.owner && ::IsWindow(modal.owner)) ::SetActiveWindow(modal.owner);
  return answer;
}

}  // namespace quarzel::win32
