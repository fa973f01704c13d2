// TCPUID on the machine running the tests: its clock speed against one
// measured here, independently, over the same kind of interval.
#include <gtest/gtest.h>

#include <chrono>

#include "components/dd.h"
#include "support/Fixtures.h"
#include "support/ReferenceClock.h"

namespace quarzel {
namespace {

#if defined(__x86_64__) || defined(__i386__)

TEST(HostTCPUID, ClockSpeedAgreesWithTheSteadyClock) {
  if (test::Emulated()) GTEST_SKIP() << "the emulated processor is not this machine's";
  TCPUID cpu(nullptr);
  ASSERT_TRUE(cpu.HasCPUID());
  ASSERT_TRUE(cpu.HasTimeStamp());
  const double reference = test::ReferenceMhz(std::chrono::seconds(1));
  EXPECT_NEAR(cpu.ProcessorSpeed(), reference, reference * 0.01);
  EXPECT_NEAR(cpu.GetExactCpuSpeed(), reference, reference * 0.01);
}

#endif

}  // namespace
}  // namespace quarzel
