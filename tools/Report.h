// The main window after start-up, read back without ever showing it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Machine.h"
#include "tools/Beyond.h"
#include "tools/Escaping.h"

namespace quarzel {

struct ControlState {
  std::string name;
  std::string caption;
  bool enabled = true;
  std::string fact;  // the JSON field it shows ("" none of its own)
};

// Where the clock figures of a report come from.
struct ClockOrigin {
  enum class Kind {
    Measured,     // start-up measured them, at `measuredAt`
    Cached,       // this boot's earlier measurement, of `measuredAt`
    NotMeasured,  // nothing was measured: no figure
  };
  Kind kind = Kind::Measured;
  int64_t measuredAt = 0;  // seconds since 1970-01-01 00:00 UTC
};

struct WindowReport {
  // Every control that start-up writes, as the window shows it.
  std::vector<ControlState> controls;
  // The info file's lines, without line ends.
  std::vector<std::string> lines;
  // The decimal separator the captions were written with.
  char decimalSeparator = '.';
  // The clock as start-up last measured it, for a window whose speed field
  // no rule filled.
  std::string speedText;
  // What the window does not show, read from the same processor.
  BeyondFacts beyond;
  ClockOrigin clock;
};

// Start-up showed an error box or raised an error: the window is not whole.
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Builds the main window on `machine` as the program does, runs its start-up
// and reads it back. Throws StartupError.
WindowReport BuildReport(Machine& machine);

// The report as one JSON object of format 2 (quarzel-report/2): "format",
// "program", the window's facts as values in "processor" and "system", the
// facts the window does not show in "beyond", where the clock came from in
// "clock" {"source", "measured_at"}, then, as format 1 had them, "controls"
// [{"name", "caption", "enabled"}...] and "report" [lines].
// Plain ASCII: every text goes through JsonString. Throws std::logic_error
// when the window's facts and this format do not name the same fields.
std::string ReportJson(const WindowReport& report);

}  // namespace quarzel
