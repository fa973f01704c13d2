// The end-to-end test's eyes and hands under Wine: asks Windows itself about
// the program's windows (the frame Wine draws is not a window manager's, so
// X cannot tell client areas apart from frames) and presses its buttons.
//
//   probe watch                 prints "MS shown TITLE" and "MS gone TITLE" as
//                               top-level windows appear and go, MS counted
//                               from the probe's start, until it is ended
//   probe window TITLE          the window's frame origin, client size, client
//                               origin, styles, and every control in it
//   probe press TITLE CAPTION   clicks the button of that caption ("&" ignored)
//   probe close TITLE           asks the window to close, as its close box does
// Exit code 0 when done, 1 when the window or button is not there.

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

HWND TopLevel(const std::string& title) { return FindWindowA(nullptr, title.c_str()); }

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
  if (IsWindowVisible(window) && GetWindowTextLengthA(window) > 0) {
    (*reinterpret_cast<std::map<HWND, std::string>*>(list))[window] = TextOf(window);
  }
  return TRUE;
}

int Watch() {
  std::map<HWND, std::string> shown;
  const DWORD start = GetTickCount();
  for (;;) {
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

int Press(HWND window, const std::string& caption) {
  for (HWND child : Descendants(window)) {
    char kind[64] = {};
    GetClassNameA(child, kind, sizeof kind);
    if (lstrcmpiA(kind, "Button") == 0 && WithoutAmpersands(TextOf(child)) == caption) {
      PostMessageA(child, BM_CLICK, 0, 0);
      return 0;
    }
  }
  std::fprintf(stderr, "probe: no button \"%s\"\n", caption.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Lines end in a line feed alone, for the shell that reads them.
  _setmode(_fileno(stdout), _O_BINARY);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && arguments[0] == "watch") return Watch();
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
  std::fprintf(stderr, "probe: unknown request\n");
  return 2;
}
