// TCPUID on the machine running the tests: its clock speed against one
// measured here, independently, over the same kind of interval.
#include <gtest/gtest.h>

#include <chrono>

#include "components/dd.h"
#include "support/Fixtures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace quarzel {
namespace {

#if defined(__x86_64__) || defined(__i386__)

// Time-stamp ticks per microsecond over about a second of the steady clock.
double ReferenceMegahertz() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const uint64_t startTicks = __rdtsc();
  Clock::time_point now = start;
  while (now - start < std::chrono::seconds(1)) now = Clock::now();
  const uint64_t stopTicks = __rdtsc();
  const double microseconds = std::chrono::duration<double, std::micro>(now - start).count();
  return static_cast<double>(stopTicks - startTicks) / microseconds;
}

TEST(HostTCPUID, ClockSpeedAgreesWithTheSteadyClock) {
  if (test::Emulated()) GTEST_SKIP() << "the emulated processor is not this machine's";
  TCPUID cpu(nullptr);
  ASSERT_TRUE(cpu.HasCPUID());
  ASSERT_TRUE(cpu.HasTimeStamp());
  const double reference = ReferenceMegahertz();
  EXPECT_NEAR(cpu.ProcessorSpeed(), reference, reference * 0.01);
  EXPECT_NEAR(cpu.GetExactCpuSpeed(), reference, reference * 0.01);
}

#endif

}  // namespace
}  // namespace quarzel
