// The time of day in UTC, as the report tool writes it.
#pragma once

#include <cstdint>
#include <string>

namespace quarzel {

// Seconds since 1970-01-01 00:00 UTC, now.
int64_t UtcNow();

// `seconds` since 1970 as year, month, day, hour, minute and second (six
// ints, in this order) through the printf `pattern`, e.g. "%04d-%02d-%02dT%02d:%02d:%02dZ".
std::string UtcText(int64_t seconds, const char* pattern);

// ISO 8601: "2026-12-17T23:10:00Z".
inline std::string UtcTimeText(int64_t seconds) {
  return UtcText(seconds, "%04d-%02d-%02dT%02d:%02d:%02dZ");
}

}  // namespace quarzel
