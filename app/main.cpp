// The program: the splash window while the main window measures, then the
// main window until it is closed.

#include "app/Startup.h"
#include "platform/Application.h"
#include "platform/fltk/Fltk.h"

// The desktop icon, rendered for the windows at build time (cmake/WindowIcon.cpp.in).
extern "C" const unsigned char quarzel_window_icon[];

int main() {
  using namespace quarzel;

  // The run-time: a display to draw on, and the application object.
  fltk::StartOnDisplay();
  fltk::SetWindowIcon(quarzel_window_icon, QUARZEL_WINDOW_ICON_SIZE);
  TApplication application(nullptr);
  return RunQuarzel(application);
}
