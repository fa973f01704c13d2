// TCPUID: time stamps, the timer, clock measurement and the sources of the
// speed found at construction.
#include <gtest/gtest.h>

#include <cmath>

#include "components/dd.h"
#include "platform/Registry.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

using test::VendorLeaf;

// Bit 4 of EDX in CPUID leaf 1, the processor's own flag for a time-stamp counter.
constexpr uint32_t kTimeStampBit = 0x10;
// Family 6, model 3, stepping 3.
constexpr uint32_t kPentiumII = 0x633;
const char* const kProcessorKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

// A processor with CPUID whose time-stamp counter runs at `hz`; `edx` says
// whether it has one.
SimulatedMachine Processor(uint64_t hz, uint32_t edx = kTimeStampBit) {
  SimulatedMachine machine({{0, VendorLeaf(1, "GenuineIntel")}, {1, {kPentiumII, 0, 0, edx}}});
  machine.timeStampHz = hz;
  return machine;
}

// The empty text is the slot a REG_SZ value would use; a REG_DWORD carries its value in the
// number.
RegistryValue Dword(uint32_t number) { return {REG_DWORD, "", number}; }

uint64_t Words(const TCPUID& cpu) {
  // Each word is widened before it is shifted: a 16-bit value is promoted only to int, and
  // shifting that by 48 would be undefined. 0x0123, 0x4567, 0x89AB and 0xCDEF join to
  // 0x0123456789ABCDEF.
  return uint64_t{cpu.TimeStampHiHi()} << 48 | uint64_t{cpu.TimeStampHiLo()} << 32 |
         uint64_t{cpu.TimeStampLoHi()} << 16 | cpu.TimeStampLoLo();
}

TEST(TCPUIDTimeStamp, WordsComeFromOneReading) {
  SimulatedMachine machine = Processor(500'000'000);
  // Queued before construction, because the reading the constructor takes is the one under test.
  machine.timeStampScript = {0x0123456789ABCDEF};
  ScopedMachine installed(machine);
  TCPUID cpu(nullptr);
  EXPECT_EQ(cpu.TimeStampHiHi(), 0x0123);
  EXPECT_EQ(cpu.TimeStampHiLo(), 0x4567);
  EXPECT_EQ(cpu.TimeStampLoHi(), 0x89AB);
  EXPECT_EQ(cpu.TimeStampLoLo(), 0xCDEF);

  // The second value is a decoy. If the refresh read the counter once for each half or word, some
  // of the words would come out as 0x1111.
  machine.timeStampScript = {0xFEDCBA9876543210, 0x1111111111111111};
  // Construction has already read the counter, so the refresh is judged by the increase.
  const int reads = machine.timeStampReads;
  cpu.RefreshTimeStamp();
  EXPECT_EQ(Words(cpu), 0xFEDCBA9876543210u);
  EXPECT_EQ(machine.timeStampReads, reads + 1);
}

TEST(TCPUIDTimeStamp, NothingIsReadWithoutACounter) {
  SimulatedMachine machine = Processor(500'000'000, 0);
  ScopedMachine installed(machine);
  TCPUID cpu(nullptr);
  cpu.RefreshTimeStamp();
  EXPECT_FALSE(cpu.SupportsTimeStamp());
  EXPECT_EQ(Words(cpu), 0u);
  EXPECT_EQ(cpu.GetTimeStamp().QuadPart, 0);
  // Covers construction, the refresh and GetTimeStamp together: none of them may touch the counter
  // when its flag is clear.
  EXPECT_EQ(machine.timeStampReads, 0);
}

TEST(TCPUIDTimeStamp, GetTimeStampAsksTheProcessorEachTime) {
  SimulatedMachine machine = Processor(500'000'000, 0);
  ScopedMachine installed(machine);
  TCPUID cpu(nullptr);
  machine.Leaf(1).EDX = kTimeStampBit;  // the flag is read again, not remembered
  // The low half has its top bit set, which shows that LowPart is unsigned and that the bit does
  // not disturb HighPart.
  machine.timeStampScript = {0x0000000180000002};
  const int leafOneExecutions = machine.cpuidCount[1];
  const TLargeInteger stamp = cpu.GetTimeStamp();
  EXPECT_EQ(stamp.HighPart, 1);
  EXPECT_EQ(stamp.LowPart, 0x80000002u);
  // One more execution of leaf 1 means the flag is checked exactly once per call.
  EXPECT_EQ(machine.cpuidCount[1], leafOneExecutions + 1);
}

TEST(TCPUIDTimer, CountsTicksBetweenStartAndStop) {
  struct Case {
    uint64_t start, stop;
    int64_t elapsed;
  };
  // In the second row the subtraction wraps modulo 2^64: 0x100 ticks up to the top and 0x100 after
  // it make 0x200, or 512.
  const Case cases[] = {
      {100, 350, 250}, {0xFFFFFFFFFFFFFF00, 0x100, 0x200},  // the counter passed its top meanwhile
  };
  for (const Case& c : cases) {
    SimulatedMachine machine = Processor(1'000'000'000);
    ScopedMachine installed(machine);
    TCPUID cpu(nullptr);
    // Set after construction, which takes readings of its own and would otherwise consume these
    // two.
    machine.timeStampScript = {c.start, c.stop};
    cpu.StartTimer();
    cpu.StopTimer();
    EXPECT_EQ(cpu.GetElapsedTicks(), c.elapsed);
    // At 1 GHz a tick is one nanosecond, so 250 ticks are 2.5e-7 seconds. The tolerance allows the
    // clock measured at construction to be off by only a few parts in a million.
    EXPECT_NEAR(cpu.GetElapsedSeconds(), c.elapsed * 1e-9, 1e-12);
    cpu.StartTimer();
    // Starting again clears the previous result at once, without waiting for a stop.
    EXPECT_EQ(cpu.GetElapsedTicks(), 0);
  }
}

TEST(TCPUIDTimer, ElapsedSecondsNeedAKnownClock) {
  // No time stamps, no high-resolution counter and no registry speed: construction finds no clock.
  // The flag is switched on afterwards so that the timer can count while the speed stays unknown.
  SimulatedMachine machine = Processor(0, 0);
  machine.performanceFrequency = 0;
  ScopedMachine installed(machine);
  TCPUID cpu(nullptr);
  machine.Leaf(1).EDX = kTimeStampBit;
  machine.timeStampScript = {1000, 3000};
  cpu.StartTimer();
  cpu.StopTimer();
  EXPECT_EQ(cpu.GetElapsedTicks(), 2000);
  // An unknown clock gives zero seconds, not the infinity that dividing by a speed of zero would
  // give.
  EXPECT_EQ(cpu.GetElapsedSeconds(), 0.0);
}

TEST(TCPUIDMeasurement, TicksPerSecondOverTheGivenSeconds) {
  SimulatedMachine machine = Processor(500'000'000);
  ScopedMachine installed(machine);
  TCPUID cpu(nullptr);
  const double constructed = cpu.ProcessorSpeed();
  const int64_t cycles = cpu.GetCPUSpeed();

  // Simulated time, used to check how long each measurement waits: one second for an argument of
  // 1, three for GetExactCpuSpeed.
  uint64_t before = machine.nowNs;
  EXPECT_NEAR(static_cast<double>(cpu.GetTicksPerSecond(1)), 500e6, 500e6 * 1e-4);
  EXPECT_NEAR((machine.nowNs - before) * 1e-9, 1.0, 1e-3);

  // The clock changes after construction, so a remembered 500 MHz cannot pass for a new
  // measurement. The checks at the end need the old speed to survive it.
  machine.timeStampHz = 800'000'000;
  before = machine.nowNs;
  EXPECT_NEAR(cpu.GetExactCpuSpeed(), 800.0, 800.0 * 1e-4);
  EXPECT_NEAR((machine.nowNs - before) * 1e-9, 3.0, 1e-3);
  // Neither changes what construction found.
  EXPECT_EQ(cpu.ProcessorSpeed(), constructed);
  EXPECT_EQ(cpu.GetCPUSpeed(), cycles);
}

TEST(TCPUIDMeasurement, RoundsTheQuotientHalvesToEven) {
  struct Case {
    uint16_t iterations;
    uint64_t elapsed;
    int64_t ticksPerSecond;
  };
  // 5/2 = 2.5 goes down to 2 and 7/2 = 3.5 up to 4, both to the even neighbour. 13/4 = 3.25 and
  // 15/4 = 3.75 round to the nearest as usual. The two rows with 3 give thirds, just below and
  // just above a half.
  const Case cases[] = {
      {2, 5, 2},
      {2, 7, 4},
      {2, 9, 4},
      {4, 10, 2},
      {4, 13, 3},
      {4, 15, 4},
      {3, 1'500'000'001, 500'000'000},
      {1, 0, 0},
      {3, 1'500'000'002, 500'000'001},
  };
  for (const Case& c : cases) {
    SimulatedMachine machine = Processor(1'000'000'000);
    ScopedMachine installed(machine);
    TCPUID cpu(nullptr);
    // One reading for the start and one for the end; the common offset of 1,000,000 cancels out.
    machine.timeStampScript = {1'000'000, 1'000'000 + c.elapsed};
    EXPECT_EQ(cpu.GetTicksPerSecond(c.iterations), c.ticksPerSecond)
        << c.elapsed << " / " << c.iterations;
  }
}

TEST(TCPUIDMeasurement, NothingToMeasureReturnsAtOnce) {
  struct Case {
    const char* name;
    int64_t performanceFrequency;
    uint16_t iterations;
  };
  const Case cases[] = {
      {"zero seconds", 10'000'000, 0},
      {"no high-resolution counter", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedMachine machine = Processor(1'000'000'000);
    ScopedMachine installed(machine);
    TCPUID cpu(nullptr);
    // Changed after construction, so both rows start from the same component and the call itself
    // must notice that the counter is gone.
    machine.performanceFrequency = c.performanceFrequency;
    const uint64_t now = machine.nowNs;
    EXPECT_EQ(cpu.GetTicksPerSecond(c.iterations), 0);
    // Simulated time has not moved, so the call returned before waiting. With zero seconds there
    // would also be nothing to divide by.
    EXPECT_EQ(machine.nowNs, now);
  }
}

TEST(TCPUIDMeasurement, WithoutTimeStampsTheWaitYieldsNothing) {
  SimulatedMachine machine = Processor(1'000'000'000, 0);
  ScopedMachine installed(machine);
  TCPUID cpu(nullptr);
  const uint64_t before = machine.nowNs;
  EXPECT_EQ(cpu.GetExactCpuSpeed(), 0.0);
  // The three-second wait takes place even though there are no ticks to count, so callers without
  // time stamps pay for it too.
  EXPECT_GE(machine.nowNs - before, 3'000'000'000u);
  EXPECT_EQ(cpu.GetCPUSpeed(), 0);
  EXPECT_EQ(machine.timeStampReads, 0);
}

TEST(TCPUIDMeasurement, GetCPUSpeedMeasuresOnce) {
  SimulatedMachine machine = Processor(500'000'000, 0);
  ScopedMachine installed(machine);
  TCPUID cpu(nullptr);  // no time stamps: nothing measured yet
  // Enabled only now, so the first GetCPUSpeed below has to measure for itself.
  machine.Leaf(1).EDX = kTimeStampBit;

  const int64_t measured = cpu.GetCPUSpeed();
  EXPECT_NEAR(static_cast<double>(measured), 500e6, 500e6 * 1e-4);
  // Taken after the first call. The second must return the remembered figure without reading the
  // performance counter again.
  const int reads = machine.performanceCounterReads;
  EXPECT_EQ(cpu.GetCPUSpeed(), measured);
  EXPECT_EQ(machine.performanceCounterReads, reads);
}

TEST(TCPUIDSpeed, MeasuredOverOneSecondWhenBothCountersExist) {
  SimulatedMachine machine = Processor(500'000'000);
  // A decoy that differs from the real 500 MHz: a result of 450 would mean the registry had been
  // preferred to measuring.
  machine.SetRegistryValue(RegistryRoot::LocalMachine, kProcessorKey, "~MHz", Dword(450));
  ScopedMachine installed(machine);
  TCPUID cpu(nullptr);
  EXPECT_NEAR(cpu.ProcessorSpeed(), 500.0, 500.0 * 1e-4);
  EXPECT_NEAR(machine.nowNs * 1e-9, 1.0, 1e-3);
  EXPECT_EQ(machine.registryKeysRead, 0);
  EXPECT_EQ(machine.tickReads, 0);
}

// Without a high-resolution counter the registry is asked next, and the tick
// count is the last resort.
TEST(TCPUIDSpeed, RegistrySpeedTakesOverWithoutAHighResolutionCounter) {
  struct Case {
    const char* name;
    std::optional<RegistryValue> mhz;  // nullopt: no "~MHz" value, but the key exists
    double speed;                      // 0: counted over the tick count instead
  };
  // 0xFFFFFFFF read as a signed number is -1 and is refused like zero. The text "450" is not
  // converted, so that row falls through to the tick count as well.
  const Case cases[] = {
      {"450 MHz", Dword(450), 450.0},
      {"missing", std::nullopt, 0},
      {"zero", Dword(0), 0},
      {"negative", Dword(0xFFFFFFFF), 0},
      {"not an integer", RegistryValue{REG_SZ, "450", 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedMachine machine = Processor(1'000'000'000);
    machine.performanceFrequency = 0;
    // Another value under the same key makes sure the key exists, so the "missing" row lacks only
    // "~MHz".
    machine.SetRegistryValue(RegistryRoot::LocalMachine, kProcessorKey, "VendorIdentifier",
                             {REG_SZ, "GenuineIntel", 0});
    if (c.mhz) machine.SetRegistryValue(RegistryRoot::LocalMachine, kProcessorKey, "~MHz", *c.mhz);
    ScopedMachine installed(machine);
    TCPUID cpu(nullptr);
    EXPECT_EQ(machine.registryKeysRead, 1);
    // The registry object must be released on every path, including those where the value is
    // absent or has the wrong type.
    EXPECT_EQ(TRegistry::LiveInstances(), 0);
    if (c.speed > 0) {
      EXPECT_EQ(cpu.ProcessorSpeed(), c.speed);
      EXPECT_EQ(machine.tickReads, 0);
      // With measuring possible again, GetCPUSpeed must still answer from the registry speed, 450
      // MHz times 1,000,000, without reading the performance counter.
      machine.performanceFrequency = 10'000'000;  // would measure, if it measured
      EXPECT_EQ(cpu.GetCPUSpeed(), 450'000'000);
      EXPECT_EQ(machine.performanceCounterReads, 0);
    } else {
      EXPECT_NEAR(cpu.ProcessorSpeed(), 999.0, 0.5);
      EXPECT_GT(machine.tickReads, 0);
    }
  }
}

TEST(TCPUIDSpeed, RegistrySpeedServesAProcessorWithoutTimeStamps) {
  SimulatedMachine machine(FlagsModel::i80486);
  machine.SetRegistryValue(RegistryRoot::LocalMachine, kProcessorKey, "~MHz", Dword(66));
  ScopedMachine installed(machine);
  // The figure is passed on exactly as stored, although this processor has neither CPUID nor time
  // stamps.
  EXPECT_EQ(TCPUID(nullptr).ProcessorSpeed(), 66.0);
}

// Counting runs from the first tick change to 1000 ms after the tick before
// it, so it comes out one tick period short.
TEST(TCPUIDSpeed, TickCountIsTheLastResort) {
  struct Case {
    uint32_t tickBase, tickPeriodMs;
    double speed;
  };
  // With a 10 ms period, 990 ms of ticks are taken for a whole second, hence 990. 1000 is not a
  // multiple of 16, so in the last row the end is seen at 1008 ms after the earlier tick; less the
  // first 16 ms, that leaves 992. The last two rows start just before the 32-bit tick count wraps.
  const Case cases[] = {
      {0, 1, 999.0},
      {0, 10, 990.0},
      {0xFFFFFE00, 1, 999.0},  // the tick count wraps half a second in
      {0xFFFFFFFF, 16, 992.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tickBase);
    SimulatedMachine machine = Processor(1'000'000'000);
    machine.performanceFrequency = 0;
    machine.tickBase = c.tickBase;
    machine.tickPeriodMs = c.tickPeriodMs;
    ScopedMachine installed(machine);
    TCPUID cpu(nullptr);
    EXPECT_NEAR(cpu.ProcessorSpeed(), c.speed, 0.1);
    // The wait may start and end anywhere within a tick, so its length is checked to one tick
    // period.
    EXPECT_NEAR(machine.nowNs * 1e-9, 1.0, c.tickPeriodMs * 1e-3);
  }
}

TEST(TCPUIDSpeed, NoSourceLeavesZero) {
  SimulatedMachine machine = Processor(1'000'000'000, 0);
  machine.performanceFrequency = 0;
  ScopedMachine installed(machine);
  TCPUID cpu(nullptr);
  EXPECT_EQ(cpu.ProcessorSpeed(), 0.0);
  EXPECT_EQ(cpu.GetCPUSpeed(), 0);
  EXPECT_EQ(machine.timeStampReads, 0);
  // Without time stamps there is nothing to count against the clock, so the tick count is not
  // consulted at all.
  EXPECT_EQ(machine.tickReads, 0);
}

}  // namespace
}  // namespace quarzel
