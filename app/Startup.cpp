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
  // Its one text is its title; screen readers say it while it is up.
  Cpuspeed->Announce(Cpuspeed->Caption());

  // The main window measures while it is created; it stays hidden. The
  // program used to build it on the windows' own thread, handling nothing
  // for the seconds of busy waiting: a screen reader that asked the splash
  // anything (as it asks every window that appears) waited just as long, and
  // meanwhile spoke for no program at all. So the windows stay answered while
  // the main window is built on a thread of its own, where the measurements
  // run as before: the same busy waits at the same raised priorities, which
  // they raise for the thread that measures.
  application.Initialize();
  application.SetTitle("Quarzel");
  try {
    application.RunResponsive([&] { application.CreateForm(Form1); });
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
