// The program: the splash window while the main window measures, then the
// main window until it is closed.

#include "app/Unit1.h"
#include "app/Usplash.h"
#include "platform/Application.h"
#include "platform/fltk/Fltk.h"

int main() {
  using namespace quarzel;

  // 1. The run-time: a display to draw on, and the application object.
  fltk::StartOnDisplay();
  TApplication application(nullptr);

  // 2-4. The splash window, painted before any measuring blocks the program.
  Cpuspeed = new TCpuspeed(&application);
  Cpuspeed->Show();
  Cpuspeed->Update();

  // 5-7. The main window measures while it is created; it stays hidden.
  application.Initialize();
  application.SetTitle("Quarzel");
  application.CreateForm(Form1);

  // 8-10.
  delete Cpuspeed;
  Cpuspeed = nullptr;
  application.Run();
  return 0;
}
