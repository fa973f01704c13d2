#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "platform/WinApi.h"
#include "processor/Clock.h"
#include "support/Fixtures.h"
#include "support/ReferenceClock.h"

namespace quarzel {
namespace {

constexpr uint32_t kTimeStampCounterFlag = 1u << 4;

SimulatedMachine ProcessorWithFeatures(uint32_t features) {
  return SimulatedMachine({{0, test::VendorLeaf(1, "GenuineIntel")}, {1, {0x683, 0, 0, features}}});
}

SimulatedMachine ProcessorWithCounter() { return ProcessorWithFeatures(kTimeStampCounterFlag); }

// Tick readings for one measurement: t0, no edge yet, the edge, then the
// reading that ends the wait.
void ScriptTicks(SimulatedMachine& machine, uint32_t t0, int32_t milliseconds) {
  machine.tickScript = {t0, t0, t0 + 1, t0 + static_cast<uint32_t>(milliseconds)};
}

TEST(MeasureClockSpeed, CounterTicksPerMicrosecond) {
  struct Case {
    int32_t milliseconds;
    uint64_t start, end;
    float mhz;
  };
  const Case cases[] = {
      {3500, 0, 1'750'000'000, 500.0f},
      // Low halves with bit 31 set are unsigned: start's here, end's below.
      {3500, 0x00000000'F0000000, 0x00000001'584EE180, 500.0f},
      {3500, 0x00000007'80000000, 0x00000007'E84EE180, 500.0f},
      // More than 2^32 ticks between the reads.
      {5500, 0x00000001'00000000, 0x00000001'00000000 + 4'031'500'000, 733.0f},
      {1000, 5, 5, 0.0f},
  };
  for (const Case& c : cases) {
    SimulatedMachine machine = ProcessorWithCounter();
    ScriptTicks(machine, 1000, c.milliseconds);
    machine.timeStampScript = {c.start, c.end};
    ScopedMachine installed(machine);
    EXPECT_FLOAT_EQ(MeasureClockSpeed(c.milliseconds), c.mhz) << std::hex << c.start;
    EXPECT_EQ(machine.tickReads, 4);
    EXPECT_EQ(machine.timeStampReads, 2);
  }
}

TEST(MeasureClockSpeed, WaitSurvivesTheTickCountWrapping) {
  SimulatedMachine machine = ProcessorWithCounter();
  // t0 16 ms before the wrap; the wait must end 100 ms after t0, at 0x54.
  machine.tickScript = {0xFFFFFFF0, 0xFFFFFFF0, 0xFFFFFFF1, 0xFFFFFFFF,
                        0x00000010, 0x00000053, 0x00000054};
  machine.timeStampScript = {1'000'000, 51'000'000};
  ScopedMachine installed(machine);
  EXPECT_FLOAT_EQ(MeasureClockSpeed(100), 500.0f);
  EXPECT_EQ(machine.tickReads, 7);
  EXPECT_TRUE(machine.tickScript.empty());
}

// On the virtual clocks the deadline counts from the tick before the edge,
// so the result reads low by up to one tick period, never high.
TEST(MeasureClockSpeed, ReadsLowByAtMostOneTickPeriod) {
  SimulatedMachine machine = ProcessorWithCounter();
  machine.tickPeriodMs = 16;
  machine.tickBase = 123'456;
  machine.timeStampHz = 1'000'000'000;  // 1000 MHz
  ScopedMachine installed(machine);
  const float mhz = MeasureClockSpeed(3500);
  EXPECT_LE(mhz, 1000.0f);
  EXPECT_GE(mhz, 1000.0f * (3500 - 16) / 3500);
}

// Records the priority, tick and counter calls in the order they come.
class CallRecordingMachine : public SimulatedMachine {
 public:
  CallRecordingMachine() : SimulatedMachine(ProcessorWithCounter()) {}
  std::vector<std::string> calls;

  uint32_t GetPriorityClass() override {
    calls.push_back("get class");
    return SimulatedMachine::GetPriorityClass();
  }
  int32_t GetThreadPriority() override {
    calls.push_back("get thread");
    return SimulatedMachine::GetThreadPriority();
  }
  bool SetPriorityClass(uint32_t value) override {
    calls.push_back("set class " + std::to_string(value));
    return SimulatedMachine::SetPriorityClass(value);
  }
  bool SetThreadPriority(int32_t value) override {
    calls.push_back("set thread " + std::to_string(value));
    return SimulatedMachine::SetThreadPriority(value);
  }
  uint32_t TickCount() override {
    if (calls.empty() || calls.back() != "ticks") calls.push_back("ticks");
    return SimulatedMachine::TickCount();
  }
  uint64_t ReadTimeStampCounter() override {
    calls.push_back("counter");
    return SimulatedMachine::ReadTimeStampCounter();
  }
};

TEST(MeasureClockSpeed, RaisesPrioritiesOnlyAroundTheWaitAndRestoresThemInReverse) {
  for (const bool refused : {false, true}) {
    CallRecordingMachine machine;
    machine.priorityClass = HIGH_PRIORITY_CLASS;
    machine.threadPriority = THREAD_PRIORITY_HIGHEST;
    machine.refusePriorityChanges = refused;
    ScopedMachine installed(machine);
    EXPECT_GT(MeasureClockSpeed(50), 0.0f);
    const std::vector<std::string> expected = {
        "get class", "get thread", "set class 256", "set thread 15", "ticks",
        "counter",   "ticks",      "counter",       "set thread 2",  "set class 128",
    };
    EXPECT_EQ(machine.calls, expected) << "refused " << refused;
    EXPECT_EQ(machine.priorityClass, HIGH_PRIORITY_CLASS);
    EXPECT_EQ(machine.threadPriority, THREAD_PRIORITY_HIGHEST);
  }
}

TEST(MeasureClockSpeed, WithoutACounterNothingIsDone) {
  SimulatedMachine withoutCounter = ProcessorWithFeatures(~kTimeStampCounterFlag);
  SimulatedMachine withoutCpuid(FlagsModel::i80486);
  for (SimulatedMachine* machine : {&withoutCounter, &withoutCpuid}) {
    ScopedMachine installed(*machine);
    EXPECT_EQ(MeasureClockSpeed(3500), -1.0f);
    EXPECT_EQ(machine->tickReads, 0);
    EXPECT_EQ(machine->timeStampReads, 0);
    EXPECT_TRUE(machine->priorityClassesSet.empty());
    EXPECT_TRUE(machine->threadPrioritiesSet.empty());
  }
}

// Our choice for an interval nobody asks for: no measurement at all.
TEST(MeasureClockSpeed, EmptyOrNegativeIntervalGivesMinusOne) {
  for (const int32_t milliseconds : {0, -1, -3500}) {
    SimulatedMachine machine = ProcessorWithCounter();
    ScopedMachine installed(machine);
    EXPECT_EQ(MeasureClockSpeed(milliseconds), -1.0f);
    EXPECT_EQ(machine.tickReads, 0);
    EXPECT_TRUE(machine.priorityClassesSet.empty());
  }
}

// The step of this system's tick count: 1 ms on Linux, 10 to 16 ms on
// Windows.
DWORD TickStep() {
  const DWORD first = GetTickCount();
  DWORD edge = first;
  while (edge == first) edge = GetTickCount();
  DWORD next = edge;
  while (next == edge) next = GetTickCount();
  return next - edge;
}

// The measurement reads low by up to one tick step: 0.2% with a 1 ms tick
// count, about 3% with Windows' 15.6 ms. The reference is taken over the
// same interval, so a preemption inside it shifts both alike; one between a
// tick read and a counter read skews the measurement alone, by the time we
// lost, and such a reading is not judged.
TEST(HostClockSpeed, AgreesWithTheCounterAgainstTheMonotonicClock) {
  if (test::Emulated()) GTEST_SKIP() << "the emulator's counter is not this machine's";
  const double shortfall = TickStep() / 500.0;
  const long preemptedBefore = test::Preemptions();
  double measured = 0.0;
  const double reference = test::ReferenceMhzDuring([&] { measured = MeasureClockSpeed(500); });
  const long preempted = test::Preemptions() - preemptedBefore;
  ASSERT_GT(reference, 0.0);
  const bool agrees = measured <= reference * 1.01 && measured >= reference * (0.99 - shortfall);
  if (!agrees && preemptedBefore >= 0 && preempted > 0) {
    GTEST_SKIP() << "preempted " << preempted << " times while measuring: " << measured
                 << " MHz against " << reference;
  }
  EXPECT_TRUE(agrees) << "measured " << measured << " MHz, reference " << reference
                      << " MHz: not within 1%, less one tick step of " << shortfall * 500 << " ms";
}

}  // namespace
}  // namespace quarzel
