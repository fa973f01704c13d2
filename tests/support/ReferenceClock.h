// An independent measure of this machine's clock, for the host tests and the
// benchmark: the time-stamp counter's rate against the monotonic clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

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

}  // namespace quarzel::test
