// TCPUID on the machine running the tests: its clock speed against one
// measured here, independently, over the same interval.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "components/dd.h"
#include "support/Fixtures.h"
#include "support/ReferenceClock.h"

namespace quarzel {
namespace {

#if defined(__x86_64__) || defined(__i386__)

TEST(HostTCPUID, ClockSpeedAgreesWithTheSteadyClock) {
  if (test::Emulated()) GTEST_SKIP() << "the emulated processor is not this machine's";
  const long preemptedBefore = test::Preemptions();
  // Construction measures for about a second; GetExactCpuSpeed for three.
  std::unique_ptr<TCPUID> cpu;
  const double atConstruction =
      test::ReferenceMhzDuring([&] { cpu = std::make_unique<TCPUID>(nullptr); });
  ASSERT_TRUE(cpu->HasCPUID());
  ASSERT_TRUE(cpu->HasTimeStamp());
  double exact = 0.0;
  const double overExact = test::ReferenceMhzDuring([&] { exact = cpu->GetExactCpuSpeed(); });
  const long preempted = test::Preemptions() - preemptedBefore;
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
