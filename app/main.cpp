// The program: the splash window while the main window measures, then the
// main window until it is closed.

#include "app/Startup.h"
#include "toolkit/Application.h"

int main() {
  using namespace quarzel;

  // The run-time: a display to draw on, and the application object.
  StartToolkit();
  TApplication application(nullptr);
  return RunQuarzel(application);
}
