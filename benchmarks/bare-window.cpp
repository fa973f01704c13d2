// The least a Windows program does to show a window: a fixed-size window
// with one STATIC label, as the floor of what showing any window costs under
// Wine, for the start-up benchmark.
//
//   bare-window                 shows "Bare" and waits to be closed
//   bare-window splash MS       the start-up calls quarzel.exe makes: a
//                               caption-only "Bare splash" on top, painted,
//                               MS of busy waiting, the splash destroyed,
//                               then "Bare" shown
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

HWND bare = nullptr;  // the program ends with it

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DESTROY && window == bare) PostQuitMessage(0);
  return DefWindowProcA(window, message, w, l);
}

HWND ShowBare(const char* title, DWORD style, DWORD exStyle) {
  HWND window = CreateWindowExA(exStyle, "Bare", title, style, 100, 100, 300, 240, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  CreateWindowExA(0, "STATIC", "A label", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20, window, nullptr,
                  GetModuleHandleA(nullptr), nullptr);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  return window;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA kind{};
  kind.lpfnWndProc = WindowProc;
  kind.hInstance = instance;
  kind.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  kind.lpszClassName = "Bare";
  RegisterClassA(&kind);

  if (__argc == 3 && std::strcmp(__argv[1], "splash") == 0) {
    HWND splash = ShowBare("Bare splash", WS_POPUP | WS_CAPTION, WS_EX_TOPMOST);
    GdiFlush();
    const DWORD until = GetTickCount() + static_cast<DWORD>(std::atoi(__argv[2]));
    while (GetTickCount() < until) {
    }
    DestroyWindow(splash);
  }
  bare = ShowBare("Bare", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
