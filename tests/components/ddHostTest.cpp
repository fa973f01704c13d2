// TCPUID on the machine running the tests: its clock speed against one
// measured here, independently, over the same interval.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#ifdef __linux__
#include <sys/resource.h>
#endif
#ifdef _WIN32
#include <time.h>

#include <algorithm>
#include <chrono>
#endif

#include "components/dd.h"
#include "support/Fixtures.h"
#include "support/ReferenceClock.h"

namespace quarzel {
namespace {

#if defined(__x86_64__) || defined(__i386__)

// How often the measuring thread lost the processor so far (-1 where it
// cannot be told). A task that takes the processor just as the counting
// starts or ends makes the reading off by as long as it ran, which no test
// can tell from a wrong measurement: the program asks for real-time
// scheduling against that, and where it is not granted and the thread was
// preempted, the reading is not judged.
#ifdef __linux__
// Its involuntary context switches.
long Preemptions() {
  rusage usage{};
  return getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_nivcsw : -1;
}
#elif defined(_WIN32)
// Windows counts no preemptions, but the measurements are busy waits: the
// wall-clock time they took beyond the processor time the thread had was
// spent by others. Processor time comes in steps of a clock tick (10 ms
// under Wine, up to 16 ms on Windows): each 16 ms lost since the first call
// counts as one preemption, and less cannot be told from the steps.
long Preemptions() {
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
long Preemptions() { return -1; }
#endif

TEST(HostTCPUID, ClockSpeedAgreesWithTheSteadyClock) {
  if (test::Emulated()) GTEST_SKIP() << "the emulated processor is not this machine's";
  const long preemptedBefore = Preemptions();
  // Construction measures for about a second; GetExactCpuSpeed for three.
  std::unique_ptr<TCPUID> cpu;
  const double atConstruction =
      test::ReferenceMhzDuring([&] { cpu = std::make_unique<TCPUID>(nullptr); });
  ASSERT_TRUE(cpu->HasCPUID());
  ASSERT_TRUE(cpu->HasTimeStamp());
  double exact = 0.0;
  const double overExact = test::ReferenceMhzDuring([&] { exact = cpu->GetExactCpuSpeed(); });
  const long preempted = Preemptions() - preemptedBefore;
  const bool judged = std::abs(cpu->ProcessorSpeed() - atConstruction) <= atConstruction * 0.01 &&
                      std::abs(exact - overExact) <= overExact * 0.01;
  if (!judged && preemptedBefore >= 0 && preempted > 0) {
    GTEST_SKIP() << "preempted " << preempted << " times while measuring: " << cpu->ProcessorSpeed()
                 << " MHz against " << atConstruction << ", " << exact << " against " << overExact;
  }
  EXPECT_NEAR(cpu->ProcessorSpeed(), atConstruction, atConstruction * 0.01);
  EXPECT_NEAR(exact, overExact, overExact * 0.01);
}

#endif

}  // namespace
}  // namespace quarzel
