// The fallback module: the name of a processor of no known vendor (or without
// CPUID), and the library's own clock measurement.
#pragma once

#include <cstdint>
#include <string>

namespace quarzel {

// The class text of the operating system's processor type.
std::string UnknownProcessorName();
// Time-stamp-counter ticks per microsecond over about `milliseconds`; -1.0
// without a time-stamp counter or for a non-positive interval.
float MeasureClockSpeed(int32_t milliseconds);

}  // namespace quarzel
