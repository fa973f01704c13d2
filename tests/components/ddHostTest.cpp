// TCPUID on the machine running the tests: its clock speed against one
// measured here, independently, over the same interval.
#include <gtest/gtest.h>

#include <memory>

#include "components/dd.h"
#include "support/Fixtures.h"
#include "support/ReferenceClock.h"

namespace quarzel {
namespace {

#if defined(__x86_64__) || defined(__i386__)

TEST(HostTCPUID, ClockSpeedAgreesWithTheSteadyClock) {
  if (test::Emulated()) GTEST_SKIP() << "the emulated processor is not this machine's";
  // Construction measures for about a second; GetExactCpuSpeed for three.
  std::unique_ptr<TCPUID> cpu;
  const double atConstruction =
      test::ReferenceMhzDuring([&] { cpu = std::make_unique<TCPUID>(nullptr); });
  ASSERT_TRUE(cpu->HasCPUID());
  ASSERT_TRUE(cpu->HasTimeStamp());
  EXPECT_NEAR(cpu->ProcessorSpeed(), atConstruction, atConstruction * 0.01);
  double exact = 0.0;
  const double overExact = test::ReferenceMhzDuring([&] { exact = cpu->GetExactCpuSpeed(); });
  EXPECT_NEAR(exact, overExact, overExact * 0.01);
}

#endif

}  // namespace
}  // namespace quarzel
