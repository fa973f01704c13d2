// The main window after start-up, read back without ever showing it, as
// quarzel-report's values.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "platform/CpuidAnswers.h"
#include "platform/Machine.h"
#include "tools/ReportModel.h"

namespace quarzel {

// Start-up showed an error box or raised an error: the window is not whole.
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the report says of the clock: what start-up measured (on `machine`'s
// clocks, which may be virtual), or that nothing was measured.
enum class ClockShown { Measured, NotMeasured };

// Builds the main window on `machine` as the program does, runs its start-up
// and reads it back, with the processor's identity from the same machine and
// today's facts decoded from `answers`, the answers of the logical processors
// the program may run on (none: those facts are not known), beside which the
// machine has `skipped` more. NotMeasured: the window's speeds and their
// report lines say "not measured" and the model has no clock figure.
// Throws StartupError.
ReportModel BuildReport(Machine& machine, const MachineAnswers& answers, uint32_t skipped = 0,
                        ClockShown clock = ClockShown::Measured);

}  // namespace quarzel
