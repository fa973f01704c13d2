// The library's own clock measurement: the time-stamp counter against the
// system's tick count.
#pragma once

#include <cstdint>

namespace quarzel {

// Time-stamp-counter ticks per microsecond over about `milliseconds`; -1.0
// without a time-stamp counter or for a non-positive interval.
float MeasureClockSpeed(int32_t milliseconds);

}  // namespace quarzel
