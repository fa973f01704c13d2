// The program: the splash window while the main window measures, then the
// main window until it is closed.

#include "app/Startup.h"
#include "platform/Application.h"
#include "platform/fltk/Fltk.h"

int main() {
  using namespace quarzel;

  // The run-time: a display to draw on, and the application object.
  fltk::StartOnDisplay();
  TApplication application(nullptr);
  return RunQuarzel(application);
}
