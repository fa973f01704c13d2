// The least a Windows program does to show a window: a fixed-size window
// with one STATIC label, as the floor of what showing any window costs under
// Wine, for the start-up benchmark.
//
//   bare-window                 shows "Bare" and waits to be closed
//   bare-window splash MS [N]   the start-up calls quarzel.exe makes: a
//                               caption-only "Bare splash" on top, painted,
//                               MS of busy waiting, the splash destroyed,
//                               then "Bare" shown with N labels (default 1),
//                               each given a font, as quarzel.exe makes and
//                               shows the controls of its main window
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

HWND bare = nullptr;  // the program ends with it

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DESTROY && window == bare) PostQuitMessage(0);
  return DefWindowProcA(window, message, w, l);
}

HWND ShowBare(const char* title, DWORD style, DWORD exStyle, int labels) {
  HWND window = CreateWindowExA(exStyle, "Bare", title, style, 100, 100, 300, 480, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  const WPARAM font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  for (int label = 0; label < labels; ++label) {
    HWND made = CreateWindowExA(0, "STATIC", "A label", WS_CHILD | WS_VISIBLE, 10 + label % 3 * 95,
                                10 + label / 3 * 20, 90, 20, window, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    SendMessageA(made, WM_SETFONT, font, FALSE);
  }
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

  int labels = 1;
  if ((__argc == 3 || __argc == 4) && std::strcmp(__argv[1], "splash") == 0) {
    if (__argc == 4) labels = std::atoi(__argv[3]);
    HWND splash = ShowBare("Bare splash", WS_POPUP | WS_CAPTION, WS_EX_TOPMOST, 1);
    GdiFlush();
    const DWORD until = GetTickCount() + static_cast<DWORD>(std::atoi(__argv[2]));
    while (GetTickCount() < until) {
    }
    DestroyWindow(splash);
  }
  bare = ShowBare("Bare", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, labels);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
