// One clock measurement per boot. Measuring the clock costs seconds of busy
// waiting; a fact gathered on every run of a configuration manager, or a
// metric written every few minutes, asks for the same processor again and
// again. The time-stamp counter's rate that start-up measured is kept in a
// small file, valid for this boot, this processor and this program's
// version, and a later run builds its report on virtual clocks at that rate:
// the same figures, in milliseconds. Only a rate that gives the measured
// report back is kept (see HostReport).
//
// The file is only ever trusted when it is plainly this user's own and
// whole: one that is missing, a link, another user's, of another boot,
// processor or version, or anything but the exact form below with values in
// range is ignored and the clock measured again, never an error. It is
// written whole beside its name and moved there in one step, so a run at the
// same moment reads the earlier file or the new one, never half of either.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Machine.h"
#include "tools/ReportModel.h"

namespace quarzel {

// --measure: always (start-up measures, as the window does), cached (this
// boot's measurement when there is a valid one, else measured and kept),
// never (no measurement: the report shows no clock figure).
enum class Measure { Always, Cached, Never };

// What a measurement is valid for.
struct ClockKey {
  std::string boot;     // BootIdentity()
  uint32_t signature;   // leaf 1's EAX, 0 without it
  std::string brand;    // the brand string, "" without one
  uint32_t processors;  // logical processors, as the system counts them
  std::string version;  // the program's
  bool operator==(const ClockKey&) const = default;
};

// A measurement as it is kept.
struct ClockMeasurement {
  uint64_t timeStampHz = 0;  // the time-stamp counter's rate, in whole kHz
  int64_t measuredAt = 0;    // seconds since 1970, UTC
  bool operator==(const ClockMeasurement&) const = default;
};

// The file's text, and the measurement in a text of exactly that form for
// `key` (nullopt for anything else: another key, a value out of range, a
// line missing, repeated, unknown or cut short).
std::string ClockCacheText(const ClockKey& key, const ClockMeasurement& measurement);
std::optional<ClockMeasurement> ParseClockCache(std::string_view text, const ClockKey& key);

// What `host`'s measurement is valid for; nullopt when the system tells no
// boot identity (then nothing is kept).
std::optional<ClockKey> HostClockKey(Machine& host);

// The name of the file in its folder.
inline constexpr char kClockCacheName[] = "clock";

// The report of `host`'s processor, its facts read from every logical
// processor the program may run on, with its clock measured as asked, the
// cache kept in `folder` (for cached; nullopt: no cache, measured each time).
// A measured report is kept only when virtual clocks at the rate it showed
// give the very same report lines and clock figures back; where its rules
// measured again and read the rate a little low (the Athlon "Pluto"), none
// does, and every run measures.
ReportModel HostReport(Machine& host, Measure measure, const std::optional<std::string>& folder);

}  // namespace quarzel
