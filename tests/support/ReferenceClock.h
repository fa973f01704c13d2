// An independent measure of this machine's clock, for the host tests and the
// benchmark: the time-stamp counter's rate against the monotonic clock.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#ifdef __linux__
#include <sys/resource.h>
#endif
#ifdef _WIN32
#include <time.h>
#endif

#include "platform/Machine.h"

namespace quarzel::test {

// Counter ticks per microsecond of the monotonic clock while `during` runs.
// Taken over the very interval of a measurement, a preemption that
// lengthens the measurement lengthens the reference with it.
template <class Action>
double ReferenceMhzDuring(Action&& during) {
  using Clock = std::chrono::steady_clock;
  Machine& host = CurrentMachine();
  const Clock::time_point since = Clock::now();
  const uint64_t start = host.ReadTimeStampCounter();
  during();
  const uint64_t end = host.ReadTimeStampCounter();
  const Clock::time_point until = Clock::now();
  const double microseconds = std::chrono::duration<double, std::micro>(until - since).count();
  return static_cast<double>(end - start) / microseconds;
}

// The same over `interval` of sleeping.
inline double ReferenceMhz(std::chrono::milliseconds interval) {
  return ReferenceMhzDuring([&] { std::this_thread::sleep_for(interval); });
}

// How often the calling thread lost the processor so far (-1 where it cannot
// be told). A task that takes the processor just as a measurement's counting
// starts or ends makes the reading off by as long as it ran, which no test
// can tell from a wrong measurement: the program asks for real-time
// scheduling against that, and where it is not granted and the thread was
// preempted, the host tests do not judge the reading.
#ifdef __linux__
// Its involuntary context switches.
inline long Preemptions() {
  rusage usage{};
  return getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_nivcsw : -1;
}
#elif defined(_WIN32)
// Windows counts no preemptions, but the measurements are busy waits: the
// wall-clock time they took beyond the processor time the thread had was
// spent by others. Processor time comes in steps of a clock tick (10 ms
// under Wine, up to 16 ms on Windows): each 16 ms lost since the first call
// counts as one preemption, and less cannot be told from the steps.
inline long Preemptions() {
  using namespace std::chrono;
  timespec processor{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &processor) != 0) return -1;
  const auto used = seconds(processor.tv_sec) + nanoseconds(processor.tv_nsec);
  static const auto firstWall = steady_clock::now();
  static const auto firstUsed = used;
  const auto lost = (steady_clock::now() - firstWall) - (used - firstUsed);
  return static_cast<long>(std::max<int64_t>(0, duration_cast<milliseconds>(lost).count() / 16));
}
#else
inline long Preemptions() { return -1; }
#endif

}  // namespace quarzel::test
