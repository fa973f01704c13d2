// The program's start-up once a display is open: the splash window while the
// main window measures, then the main window until it is closed.
#pragma once

#include "toolkit/Application.h"

namespace quarzel {

// Returns the program's exit code: 0 once the main window has been closed,
// 1 when the main window could not be built (the error box has said why).
int RunQuarzel(TApplication& application);

}  // namespace quarzel
