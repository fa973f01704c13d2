// The processor component's about box and its first page of methods, shown
// as the component shows them, for the end-to-end test's screenshots: nothing
// in the main window opens them.

#include "components/dd.h"
#include "platform/SimulatedMachine.h"
#include "toolkit/Forms.h"

int main() {
  using namespace quarzel;
  // The toolkit shows the boxes, as in the program.
  StartToolkit();
  // Made on an 80486, which has nothing to measure; shown on this machine.
  SimulatedMachine i80486(FlagsModel::i80486);
  TCPUID* cpu = nullptr;
  {
    ScopedMachine installed(i80486);
    cpu = new TCPUID(nullptr);
  }
  cpu->ShowAbout();
  delete cpu;
  return 0;
}
