/*
 * Reads the system clock as whole seconds and splits such counts into UTC calendar fields for
 * printf-style text.
 */
#include "tools/UtcTime.h"

#include <chrono>
#include <cstdio>

namespace quarzel {

int64_t UtcNow() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string UtcText(int64_t seconds, const char* pattern) {
  using namespace std::chrono;
  const sys_seconds time{std::chrono::seconds{seconds}};
  // Rounding down, not toward zero, keeps the time of day non-negative before 1970: -1 gives
  // 1969-12-31 23:59:59.
  const auto day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  char text[64];
  // Output beyond 63 characters is cut off.
  std::snprintf(text, sizeof text, pattern, int{date.year()},
                static_cast<int>(unsigned{date.month()}), static_cast<int>(unsigned{date.day()}),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

}  // namespace quarzel
