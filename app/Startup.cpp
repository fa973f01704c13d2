#include "app/Startup.h"

#include "app/Unit1.h"
#include "app/Usplash.h"

namespace quarzel {

namespace {

void CloseSplash() {
  delete Cpuspeed;
  Cpuspeed = nullptr;
}

}  // namespace

int RunQuarzel(TApplication& application) {
  // Painted before any measuring blocks the program.
  Cpuspeed = new TCpuspeed(&application);
  Cpuspeed->Show();
  Cpuspeed->Update();

  // The main window measures while it is created; it stays hidden.
  application.Initialize();
  application.SetTitle("Quarzel");
  try {
    application.CreateForm(Form1);
  } catch (const std::exception& error) {
    // A component that cannot even be built leaves no window to show. The
    // splash goes first, so that it cannot cover the error box.
    CloseSplash();
    application.ShowException(error);
    return 1;
  }

  CloseSplash();
  application.Run();
  return 0;
}

}  // namespace quarzel
