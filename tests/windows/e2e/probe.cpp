// The end-to-end test's eyes and hands under Wine: asks Windows itself about
// the program's windows (the frame Wine draws is not a window manager's, so
// X cannot tell client areas apart from frames) and presses its buttons.
//
//   probe watch                 prints "MS shown TITLE" and "MS gone TITLE" as
//                               top-level windows appear and go, MS counted
//                               from the probe's start, until it is ended
//   probe window TITLE          the window's frame origin, client size, client
//                               origin, styles, and every control in it
//   probe press TITLE CAPTION   clicks the button of that caption ("&" ignored),
//                               and waits until the program has handled the
//                               click or shown a message box
//   probe close TITLE           asks the window to close, as its close box does
//   probe click TITLE CAPTION   clicks that button with the mouse, as a user does
//   probe key TITLE TAB [N]     presses Tab in the window (N times), each time
//                               waiting until the focus has moved
//   probe painted TITLE         whether the window and its controls have
//                               nothing left to paint
//   probe focus TITLE           the caption of the control with the keyboard focus
//   probe active TITLE          whether the window TITLE is the active one, the
//                               one the keyboard goes to; prints the title of
//                               the active window, "(none)" when there is none
//   probe away TITLE            activates a window of the probe's own until it
//                               is active, then the window TITLE again until
//                               that is
//   probe minimise TITLE        as its minimise box does
//   probe restore               as a click on the program's taskbar button does
//   probe boxes                 every message box: caption, its owner's title,
//                               whether the owner is enabled, whether the box
//                               is above every other window shown
//   probe press-box CAPTION     clicks the button of that caption in the message box
//   probe enter                 presses Return on the keyboard, as a user does:
//                               the program handles it after every click
//                               before it
//
// "watch" also prints "MS buttons TITLE|TITLE..." whenever the windows with
// a taskbar button change: shown, owned by nobody and no tool window, or
// asking for a button.
// Exit code 0 when done, 1 when the window or button is not there, or what
// was waited for did not come within 10 seconds.

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/windows/Windows.h"

namespace {

std::string TextOf(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string WithoutAmpersands(std::string text) {
  std::erase(text, '&');
  return text;
}

// Shown with a size: not a program's application window (which has none),
// and not minimised (Wine's desktop draws a minimised window as a small
// caption where Windows would show only its taskbar button).
bool HasSize(HWND window) {
  if (IsIconic(window)) return false;
  RECT frame;
  GetWindowRect(window, &frame);
  return frame.right > frame.left && frame.bottom > frame.top;
}

bool IsMessageBox(HWND window) {
  char kind[64] = {};
  GetClassNameA(window, kind, sizeof kind);
  return std::string(kind) == "#32770";
}

struct Search {
  std::string title;
  bool messageBox;
  HWND found = nullptr;
};

BOOL CALLBACK MatchTitle(HWND window, LPARAM search) {
  auto* wanted = reinterpret_cast<Search*>(search);
  if (!IsWindowVisible(window) || !HasSize(window)) return TRUE;
  if (IsMessageBox(window) != wanted->messageBox) return TRUE;
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  if (wanted->title != text) return TRUE;
  wanted->found = window;
  return FALSE;
}

// The window of that title the user sees: shown, with a size; a message box
// only when no other window has the title (a box is captioned with the
// program's title).
HWND TopLevel(const std::string& title) {
  for (const bool messageBox : {false, true}) {
    Search search{title, messageBox};
    EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
  }
  return nullptr;
}

BOOL CALLBACK AddWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// Every top-level window, topmost first.
std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> found;
  EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The rule by which Windows gives a window a taskbar button.
bool HasTaskbarButton(HWND window) {
  if (!IsWindowVisible(window)) return false;
  const LONG_PTR exStyle = GetWindowLongPtrA(window, GWL_EXSTYLE);
  if (exStyle & WS_EX_APPWINDOW) return true;
  return !(exStyle & WS_EX_TOOLWINDOW) && !GetWindow(window, GW_OWNER);
}

// The taskbar buttons of other processes than the probe's and Wine's desktop.
std::string TaskbarButtons() {
  std::string titles;
  DWORD desktopProcess = 0;
  GetWindowThreadProcessId(GetShellWindow(), &desktopProcess);
  for (HWND window : TopLevelWindows()) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() || process == desktopProcess) continue;
    if (!HasTaskbarButton(window)) continue;
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    if (!titles.empty()) titles += "|";
    titles += text;
  }
  return titles;
}

BOOL CALLBACK AddChild(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

std::vector<HWND> Descendants(HWND window) {
  std::vector<HWND> found;
  EnumChildWindows(window, AddChild, reinterpret_cast<LPARAM>(&found));
  return found;
}

// A top-level window the user sees: shown, with a title.
BOOL CALLBACK AddShown(HWND window, LPARAM list) {
  if (IsWindowVisible(window) && HasSize(window) && GetWindowTextLengthA(window) > 0) {
    (*reinterpret_cast<std::map<HWND, std::string>*>(list))[window] = TextOf(window);
  }
  return TRUE;
}

int Watch() {
  std::map<HWND, std::string> shown;
  std::string buttons;
  const DWORD start = GetTickCount();
  for (;;) {
    if (const std::string now = TaskbarButtons(); now != buttons) {
      std::printf("%lu buttons %s\n", GetTickCount() - start, now.c_str());
      buttons = now;
    }
    std::map<HWND, std::string> now;
    EnumWindows(AddShown, reinterpret_cast<LPARAM>(&now));
    const unsigned long at = GetTickCount() - start;
    for (const auto& [window, title] : now) {
      if (!shown.contains(window)) std::printf("%lu shown %s\n", at, title.c_str());
    }
    for (const auto& [window, title] : shown) {
      if (!now.contains(window)) std::printf("%lu gone %s\n", at, title.c_str());
    }
    std::fflush(stdout);
    shown = now;
    Sleep(10);
  }
}

int Describe(HWND window) {
  RECT frame, client;
  GetWindowRect(window, &frame);
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  const LONG_PTR exStyle = GetWindowLongPtrA(window, GWL_EXSTYLE);
  std::printf("frame %ld,%ld\n", frame.left, frame.top);
  std::printf("client %ldx%ld at %ld,%ld\n", client.right, client.bottom, origin.x, origin.y);
  std::printf("sysmenu %d minimize %d maximize %d sizable %d topmost %d\n",
              (style & WS_SYSMENU) != 0, (style & WS_MINIMIZEBOX) != 0,
              (style & WS_MAXIMIZEBOX) != 0, (style & WS_THICKFRAME) != 0,
              (exStyle & WS_EX_TOPMOST) != 0);
  for (HWND child : Descendants(window)) {
    char kind[64] = {};
    GetClassNameA(child, kind, sizeof kind);
    std::printf("control %s %s %s\n", kind, IsWindowEnabled(child) ? "enabled" : "disabled",
                TextOf(child).c_str());
  }
  return 0;
}

// What the probe waits for comes within this long, or never.
constexpr DWORD kPatience = 10000;

// Handles the probe's own messages until `done` holds; false when it did
// not within kPatience.
template <typename Condition>
bool PumpUntil(Condition done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start >= kPatience) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
  return true;
}

POINT CentreOf(HWND window) {
  RECT frame;
  GetWindowRect(window, &frame);
  return {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
}

HWND ButtonIn(HWND window, const std::string& caption) {
  for (HWND child : Descendants(window)) {
    char kind[64] = {};
    GetClassNameA(child, kind, sizeof kind);
    if (lstrcmpiA(kind, "Button") == 0 && WithoutAmpersands(TextOf(child)) == caption) return child;
  }
  std::fprintf(stderr, "probe: no button \"%s\"\n", caption.c_str());
  return nullptr;
}

// Swallows the mouse's own moves while the probe's click is sent.
LRESULT CALLBACK KeepThePointerStill(int code, WPARAM message, LPARAM event) {
  const auto* mouse = reinterpret_cast<const MSLLHOOKSTRUCT*>(event);
  if (code == HC_ACTION && !(mouse->flags & LLMHF_INJECTED)) return 1;
  return CallNextHookEx(nullptr, code, message, event);
}

// A real click: the left button pressed and let go at the button's centre,
// with no other move of the mouse between the two. Wine's X driver moves
// Windows' pointer to where X has it, at moments of its own: when a window
// is mapped under X's pointer, and each time the pointer is set (it grabs
// X's pointer, which reports where it still is). A press at "wherever the
// pointer is" after setting it may land there instead, and a move away
// between press and release leaves the button unpushed: either way no
// click. So each event carries the centre itself, and the mouse's own moves
// are held back while the two are sent.
int Click(HWND window, const std::string& caption) {
  HWND button = ButtonIn(window, caption);
  if (!button) return 1;
  const POINT at = CentreOf(button);
  // Absolute positions run from 0 to 65535 across the screen.
  const LONG x = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  const LONG y = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  INPUT press[2] = {};
  for (INPUT& input : press) {
    input.type = INPUT_MOUSE;
    input.mi.dx = x;
    input.mi.dy = y;
  }
  press[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
  press[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
  HHOOK still = SetWindowsHookExA(WH_MOUSE_LL, KeepThePointerStill, GetModuleHandleA(nullptr), 0);
  if (!still) return 1;
  const UINT sent = SendInput(2, press, sizeof press[0]);
  UnhookWindowsHookEx(still);
  return sent == 2 ? 0 : 1;
}

int Enter() {
  INPUT key[2] = {};
  for (INPUT& input : key) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_RETURN;
  }
  key[1].ki.dwFlags = KEYEVENTF_KEYUP;
  return SendInput(2, key, sizeof key[0]) == 2 ? 0 : 1;
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

int Focus(HWND window) {
  HWND focus = FocusOf(window);
  std::printf("%s\n", focus ? WithoutAmpersands(TextOf(focus)).c_str() : "(none)");
  return 0;
}

int Active(HWND window) {
  HWND active = GetForegroundWindow();
  std::printf("%s\n", active ? TextOf(active).c_str() : "(none)");
  return active == window ? 0 : 1;
}

// Tab moves the focus among the buttons: each press is done when it has.
int Tab(HWND window, int times) {
  for (int i = 0; i < times; ++i) {
    HWND focus = FocusOf(window);
    PostMessageA(focus ? focus : window, WM_KEYDOWN, VK_TAB, 1);
    PostMessageA(focus ? focus : window, WM_KEYUP, VK_TAB, 0xC0000001);
    if (!PumpUntil([&] { return FocusOf(window) != focus; })) {
      std::fprintf(stderr, "probe: Tab did not move the focus\n");
      return 1;
    }
  }
  return 0;
}

bool HasNothingToPaint(HWND window) {
  if (GetUpdateRect(window, nullptr, FALSE)) return false;
  for (HWND child : Descendants(window)) {
    if (GetUpdateRect(child, nullptr, FALSE)) return false;
  }
  return true;
}

// Another program's window in front until it is active, then `window` again.
int Away(HWND window) {
  HWND other =
      CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "probe", WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0,
                      100, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  SetForegroundWindow(other);
  const bool left = PumpUntil([&] { return GetForegroundWindow() == other; });
  DestroyWindow(other);
  SetForegroundWindow(window);
  const bool back = PumpUntil([&] { return GetForegroundWindow() == window; });
  if (!left) std::fprintf(stderr, "probe: the other window did not become active\n");
  if (!back) std::fprintf(stderr, "probe: the window did not become active again\n");
  return left && back ? 0 : 1;
}

int Restore() {
  for (HWND window : TopLevelWindows()) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() && HasTaskbarButton(window) && IsIconic(window)) {
      PostMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
      return 0;
    }
  }
  std::fprintf(stderr, "probe: no minimised taskbar button\n");
  return 1;
}

std::vector<HWND> MessageBoxes() {
  std::vector<HWND> boxes;
  for (HWND window : TopLevelWindows()) {
    if (IsWindowVisible(window) && IsMessageBox(window)) boxes.push_back(window);
  }
  return boxes;
}

int Boxes() {
  const std::vector<HWND> windows = TopLevelWindows();
  for (HWND box : MessageBoxes()) {
    HWND owner = GetWindow(box, GW_OWNER);
    // Above every other shown window of its program: none of them comes
    // before it in the order from the top.
    DWORD program = 0;
    GetWindowThreadProcessId(box, &program);
    bool above = true;
    for (HWND window : windows) {
      if (window == box) break;
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      if (process == program && IsWindowVisible(window) && HasSize(window)) above = false;
    }
    std::printf("box %s owner %s owner-enabled %d above %d\n", TextOf(box).c_str(),
                owner ? TextOf(owner).c_str() : "(none)", owner ? IsWindowEnabled(owner) : 0,
                above);
  }
  return 0;
}

int PressInBox(const std::string& caption) {
  const std::vector<HWND> boxes = MessageBoxes();
  if (boxes.empty()) {
    std::fprintf(stderr, "probe: no message box\n");
    return 1;
  }
  HWND button = ButtonIn(boxes.front(), caption);
  if (!button) return 1;
  PostMessageA(button, BM_CLICK, 0, 0);
  return 0;
}

void CALLBACK Handled(HWND, UINT, ULONG_PTR done, LRESULT) {
  *reinterpret_cast<bool*>(done) = true;
}

// The press is sent, not posted, so the probe learns when the program has
// handled it: the button's work done, the button gone (Exit), or a new
// message box up, whose own loop holds the press until the box is answered.
int Press(HWND window, const std::string& caption) {
  HWND button = ButtonIn(window, caption);
  if (!button) return 1;
  const size_t boxesBefore = MessageBoxes().size();
  bool done = false;
  if (!SendMessageCallbackA(button, BM_CLICK, 0, 0, Handled, reinterpret_cast<ULONG_PTR>(&done))) {
    return 1;
  }
  if (PumpUntil([&] { return done || !IsWindow(button) || MessageBoxes().size() > boxesBefore; })) {
    return 0;
  }
  std::fprintf(stderr, "probe: the press on \"%s\" was not handled\n", caption.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Lines end in a line feed alone, for the shell that reads them.
  _setmode(_fileno(stdout), _O_BINARY);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && arguments[0] == "watch") return Watch();
  if (arguments.size() == 1 && arguments[0] == "restore") return Restore();
  if (arguments.size() == 1 && arguments[0] == "boxes") return Boxes();
  if (arguments.size() == 1 && arguments[0] == "enter") return Enter();
  if (arguments.size() == 2 && arguments[0] == "press-box") return PressInBox(arguments[1]);
  if (arguments.size() < 2) {
    std::fprintf(stderr, "usage: probe watch | window TITLE | press TITLE CAPTION | close TITLE\n");
    return 2;
  }
  HWND window = TopLevel(arguments[1]);
  if (!window) {
    std::fprintf(stderr, "probe: no window \"%s\"\n", arguments[1].c_str());
    return 1;
  }
  if (arguments[0] == "window") return Describe(window);
  if (arguments[0] == "press" && arguments.size() == 3) return Press(window, arguments[2]);
  if (arguments[0] == "close") return PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 1;
  if (arguments[0] == "click" && arguments.size() == 3) return Click(window, arguments[2]);
  if (arguments[0] == "key" && arguments.size() >= 3 && arguments[2] == "TAB") {
    return Tab(window, arguments.size() == 4 ? std::stoi(arguments[3]) : 1);
  }
  if (arguments[0] == "painted") return HasNothingToPaint(window) ? 0 : 1;
  if (arguments[0] == "focus") return Focus(window);
  if (arguments[0] == "active") return Active(window);
  if (arguments[0] == "away") return Away(window);
  if (arguments[0] == "minimise") {
    return PostMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0) ? 0 : 1;
  }
  std::fprintf(stderr, "probe: unknown request\n");
  return 2;
}
