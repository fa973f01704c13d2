// Compares the library's clock measurement with the time-stamp counter's rate
// against the monotonic clock. Takes about seven seconds.
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/Machine.h"
#include "processor/Unknown.h"

namespace {

// Counter ticks per microsecond of the monotonic clock.
double ReferenceMhz(std::chrono::milliseconds interval) {
  using Clock = std::chrono::steady_clock;
  quarzel::Machine& host = quarzel::CurrentMachine();
  const Clock::time_point since = Clock::now();
  const uint64_t start = host.ReadTimeStampCounter();
  std::this_thread::sleep_for(interval);
  const uint64_t end = host.ReadTimeStampCounter();
  const Clock::time_point until = Clock::now();
  const double microseconds = std::chrono::duration<double, std::micro>(until - since).count();
  return static_cast<double>(end - start) / microseconds;
}

}  // namespace

int main() {
  const double measured = quarzel::MeasureClockSpeed(3500);
  if (measured < 0) {
    std::puts("No time-stamp counter: nothing to measure.");
    return 1;
  }
  const double reference = ReferenceMhz(std::chrono::milliseconds(3000));
  std::printf("MeasureClockSpeed(3500):              %10.3f MHz\n", measured);
  std::printf("counter vs monotonic clock over 3 s:  %10.3f MHz\n", reference);
  std::printf("difference:                           %+10.3f %%\n",
              (measured - reference) / reference * 100.0);
  return 0;
}
