// Compares the library's clock measurement with the time-stamp counter's rate
// against the monotonic clock. Takes about seven seconds.
#include <chrono>
#include <cstdio>

#include "platform/Machine.h"
#include "processor/Clock.h"
#include "support/ReferenceClock.h"

int main() {
  const double measured = quarzel::MeasureClockSpeed(3500);
  if (measured < 0) {
    std::puts("No time-stamp counter: nothing to measure.");
    return 1;
  }
  const double reference = quarzel::test::ReferenceMhz(std::chrono::milliseconds(3000));
  std::printf("MeasureClockSpeed(3500):              %10.3f MHz\n", measured);
  std::printf("counter vs monotonic clock over 3 s:  %10.3f MHz\n", reference);
  std::printf("difference:                           %+10.3f %%\n",
              (measured - reference) / reference * 100.0);
  return 0;
}
