// The main window after start-up, read back without ever showing it, as
// quarzel-report's values.
#pragma once

#include <stdexcept>

#include "platform/Machine.h"
#include "tools/ReportModel.h"

namespace quarzel {

// Start-up showed an error box or raised an error: the window is not whole.
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Builds the main window on `machine` as the program does, runs its start-up
// and reads it back, with the processor's further facts from the same
// machine. Throws StartupError.
ReportModel BuildReport(Machine& machine);

}  // namespace quarzel
