/*
 * Checks that the simulated machine behaves as the tests built on it expect: processor flags,
 * CPUID answers, clocks, priorities, message boxes and registry. Each test builds its own machine,
 * sets its public fields or tables, calls it as a program would, and then looks at the answers and
 * at what the machine recorded. The clocks share one virtual time that moves when they are read,
 * so the number and order of reads decide the values expected.
 */
#include "platform/SimulatedMachine.h"

#include <gtest/gtest.h>

#include "support/Fixtures.h"

namespace quarzel {
namespace {

// The CPUID-capable model is built from a table of answers, here with leaf 0 alone; the older
// generations need just their flags model.
SimulatedMachine MachineOf(FlagsModel model) {
  return model == FlagsModel::CpuidCapable
             ? SimulatedMachine({{0, test::VendorLeaf(1, "GenuineIntel")}})
             : SimulatedMachine(model);
}

// What the processor detection concludes from each experiment, per generation.
TEST(SimulatedFlags, EachGenerationAnswersTheExperimentsAsItsProcessorWould) {
  struct Row {
    FlagsModel model;
    bool idToggles;          // EFLAGS bit 21 can be changed: CPUID exists
    bool acToggles;          // EFLAGS bit 18 can be changed: not an 80386
    bool onesAfterClearing;  // FLAGS bits 12-15 stay set: an 8086
    bool zerosAfterSetting;  // FLAGS bits 12-15 stay clear: an 80286
  };
  // model                      id     ac     ones   zeros
  const Row rows[] = {
      {FlagsModel::i8086, false, false, true, false},
      {FlagsModel::i80286, false, false, false, true},
      {FlagsModel::i80386, false, false, false, false},
      {FlagsModel::i80486, false, true, false, false},
      {FlagsModel::CpuidCapable, true, true, false, false},
  };
  for (const Row& row : rows) {
    SimulatedMachine machine = MachineOf(row.model);
    const int model = static_cast<int>(row.model);

    // The exclusive or leaves the bits that changed. This toggle is not undone, so the checks for
    // restored flags below compare with ac.before, which is read after it.
    const FlagsReadings id = machine.ToggleEflags(kIdFlag);
    EXPECT_EQ(id.before ^ id.after, row.idToggles ? kIdFlag : 0u) << model;

    const FlagsReadings ac = machine.ToggleAlignmentCheck();
    EXPECT_EQ(ac.before ^ ac.after, row.acToggles ? kAlignmentCheckFlag : 0u) << model;
    EXPECT_EQ(machine.ToggleEflags(0).before, ac.before) << model << ": AC not restored";

    // Bits 12-15 are written as zeros here and as ones on the next line. An 8086 still shows
    // 0xF000 after the zeros, an 80286 shows 0 after the ones, and later processors do neither.
    EXPECT_EQ((machine.ProbeFlags16(0x0000) & 0xF000) == 0xF000, row.onesAfterClearing) << model;
    EXPECT_EQ((machine.ProbeFlags16(0xF000) & 0xF000) == 0, row.zerosAfterSetting) << model;
    EXPECT_EQ(machine.ToggleEflags(0).before, ac.before) << model << ": FLAGS not restored";
  }
}

TEST(SimulatedFlags, TheIdFlagStaysAsTheToggleLeftIt) {
  SimulatedMachine machine = MachineOf(FlagsModel::CpuidCapable);
  const FlagsReadings first = machine.ToggleEflags(kIdFlag);
  const FlagsReadings second = machine.ToggleEflags(kIdFlag);
  // Unlike the alignment check experiment, this one does not put the flag back, so a second toggle
  // starts where the first ended and returns to the beginning.
  EXPECT_EQ(second.before, first.after);
  EXPECT_EQ(second.after, first.before);
}

TEST(SimulatedCpuid, AnswersFromItsTableAndCountsEveryExecution) {
  SimulatedMachine machine({{0, test::VendorLeaf(2, "AuthenticAMD")}, {2, {1, 2, 3, 4}}});
  EXPECT_EQ(machine.Cpuid(2), (CpuidAnswer{1, 2, 3, 4}));
  EXPECT_EQ(machine.Cpuid(2), (CpuidAnswer{1, 2, 3, 4}));
  // A leaf without an entry answers all zeros, but the execution still counts: two of leaf 2 and
  // one of leaf 7 make three.
  EXPECT_EQ(machine.Cpuid(7), CpuidAnswer{});
  EXPECT_EQ(machine.cpuidCount[2], 2);
  EXPECT_EQ(machine.CpuidExecutions(), 3);

  SimulatedMachine old(FlagsModel::i80486);
  EXPECT_EQ(old.Cpuid(0), CpuidAnswer{});
}

// Each logical processor answers by leaf and subleaf from its own table; the
// calling thread runs on the first until it is moved, and goes back however
// the work ends.
TEST(SimulatedCpuid, EachLogicalProcessorAnswersItsOwnSubleaves) {
  MachineAnswers processors(3);
  for (uint32_t i = 0; i < 3; ++i) {
    // The numbers 0, 2 and 4 differ from the positions 0, 1 and 2, so mixing up the two would
    // show. EAX holds the position: processor 4 answers with 2.
    processors[i].number = 2 * i;
    processors[i].answers[{4, 1}] = {i, 1, 0, 0};
    processors[i].answers[{4, 0}] = {i, 0, 0, 0};
  }
  SimulatedMachine machine(processors);
  machine.skippedProcessors = 5;
  EXPECT_EQ(machine.Cpuid(4, 1), (CpuidAnswer{0, 1, 0, 0}));
  EXPECT_EQ(machine.Cpuid(4, 2), CpuidAnswer{});
  EXPECT_EQ(machine.ListLogicalProcessors().usable, (std::vector<uint32_t>{0, 2, 4}));
  EXPECT_EQ(machine.ListLogicalProcessors().skipped, 5u);

  CpuidAnswer seen;
  EXPECT_TRUE(machine.RunOnProcessor(4, [&] { seen = machine.Cpuid(4, 1); }));
  EXPECT_EQ(seen, (CpuidAnswer{2, 1, 0, 0}));
  EXPECT_EQ(machine.Cpuid(4), (CpuidAnswer{0, 0, 0, 0}));
  // There is no processor 1, so the call returns false without running the work.
  EXPECT_FALSE(machine.RunOnProcessor(1, [] { ADD_FAILURE() << "ran on no processor"; }));
  EXPECT_THROW(machine.RunOnProcessor(2, [] { throw std::runtime_error("work failed"); }),
               std::runtime_error);
  EXPECT_EQ(machine.runningOn, 0u);
  // Executions are counted by leaf, whatever the subleaf or processor: three on the first
  // processor and one inside the work on processor 4.
  EXPECT_EQ(machine.cpuidCount[4], 4);
}

TEST(SimulatedClocks, EveryReadAdvancesVirtualTimeAtTheRatesSet) {
  SimulatedMachine machine;
  machine.readCostNs = 1'000'000;  // 1 ms a read
  machine.timeStampHz = 500'000'000;
  machine.performanceFrequency = 3'579'545;
  machine.tickBase = 100;

  const uint64_t tsc0 = machine.ReadTimeStampCounter();
  const uint64_t tsc1 = machine.ReadTimeStampCounter();
  EXPECT_EQ(tsc1 - tsc0, 500'000u);
  const int64_t pc0 = machine.PerformanceCounter();
  const int64_t pc1 = machine.PerformanceCounter();
  // A reading is taken before the time advances, so these fall at 2 ms and 3 ms: 7159.09 and
  // 10738.635 counts, cut to 7159 and 10738.
  EXPECT_EQ(pc1 - pc0, 3'579);  // whole counts, rounded down
  EXPECT_EQ(machine.TickCount(), 104u);
  EXPECT_EQ(machine.nowNs, 5'000'000u);
  EXPECT_EQ(machine.timeStampReads, 2);
  EXPECT_EQ(machine.performanceCounterReads, 2);
  EXPECT_EQ(machine.tickReads, 1);
}

TEST(SimulatedClocks, TheTickCountHasItsGranularityAndWraps) {
  SimulatedMachine machine;
  machine.readCostNs = 5'000'000;
  // Elapsed time is cut down to a multiple of 10 ms before it is added to the base, in 32 bits:
  // 0xFFFFFFF0 plus 20 passes the top and gives 4.
  machine.tickPeriodMs = 10;
  machine.tickBase = 0xFFFFFFF0u;
  EXPECT_EQ(machine.TickCount(), 0xFFFFFFF0u);  // 0 ms
  EXPECT_EQ(machine.TickCount(), 0xFFFFFFF0u);  // 5 ms
  EXPECT_EQ(machine.TickCount(), 0xFFFFFFFAu);  // 10 ms
  EXPECT_EQ(machine.TickCount(), 0xFFFFFFFAu);  // 15 ms
  EXPECT_EQ(machine.TickCount(), 0x00000004u);  // 20 ms, past the wrap
}

TEST(SimulatedClocks, LongRunsAtGigahertzRatesStayExact) {
  SimulatedMachine machine;
  // 4.32e15 ns times nearly 4e9 Hz is about 1.7e25, far beyond 64 bits, although the final count
  // fits. Multiplying first in 64 bits would overflow.
  machine.nowNs = 50ull * 24 * 3600 * 1'000'000'000;  // fifty days
  machine.timeStampHz = 3'999'999'999;
  EXPECT_EQ(machine.ReadTimeStampCounter(), 50ull * 24 * 3600 * 3'999'999'999);
}

TEST(SimulatedClocks, ScriptsAreReadFirstThenTheClockGoesOn) {
  SimulatedMachine machine;
  machine.tickScript = {0xFFFFFFFFu, 0x00000002u};
  // Scripted values are returned as given, even when they run backwards.
  machine.timeStampScript = {7, 3};
  EXPECT_EQ(machine.TickCount(), 0xFFFFFFFFu);
  EXPECT_EQ(machine.TickCount(), 2u);
  EXPECT_EQ(machine.ReadTimeStampCounter(), 7u);
  EXPECT_EQ(machine.ReadTimeStampCounter(), 3u);
  EXPECT_EQ(machine.nowNs, 0u);  // scripted readings take no virtual time
  // The script is used up, so this reading comes from the virtual clock, still at zero. Scripted
  // reads count in tickReads as well.
  EXPECT_EQ(machine.TickCount(), 0u);
  EXPECT_EQ(machine.tickReads, 3);
}

TEST(SimulatedClocks, WithoutAHighResolutionCounterItReadsZero) {
  SimulatedMachine machine;
  machine.performanceFrequency = 0;
  EXPECT_EQ(machine.PerformanceFrequency(), 0);
  EXPECT_EQ(machine.PerformanceCounter(), 0);
}

TEST(SimulatedSystem, RecordsPrioritiesAndRefusesThemWhenAsked) {
  SimulatedMachine machine;
  EXPECT_TRUE(machine.SetPriorityClass(REALTIME_PRIORITY_CLASS));
  EXPECT_TRUE(machine.SetThreadPriority(THREAD_PRIORITY_TIME_CRITICAL));
  EXPECT_EQ(machine.GetPriorityClass(), REALTIME_PRIORITY_CLASS);
  machine.refusePriorityChanges = true;
  EXPECT_FALSE(machine.SetPriorityClass(NORMAL_PRIORITY_CLASS));
  EXPECT_FALSE(machine.SetThreadPriority(THREAD_PRIORITY_NORMAL));
  EXPECT_EQ(machine.GetPriorityClass(), REALTIME_PRIORITY_CLASS);
  EXPECT_EQ(machine.GetThreadPriority(), THREAD_PRIORITY_TIME_CRITICAL);
  // A refused request is still recorded, while the current priority stays at the last one
  // accepted.
  EXPECT_EQ(machine.priorityClassesSet,
            (std::vector<uint32_t>{REALTIME_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS}));
  EXPECT_EQ(machine.threadPrioritiesSet,
            (std::vector<int32_t>{THREAD_PRIORITY_TIME_CRITICAL, THREAD_PRIORITY_NORMAL}));
}

TEST(SimulatedSystem, MessageBoxesAreRecordedAndAnsweredInOrder) {
  SimulatedMachine machine;
  machine.messageBoxAnswers = {IDYES};
  EXPECT_EQ(machine.ShowMessageBox("Go on?", "Quarzel", MB_YESNO | MB_ICONQUESTION), IDYES);
  // The list of answers is used up after the first box, so this one returns 0; it is recorded all
  // the same.
  EXPECT_EQ(machine.ShowMessageBox("Done", "Quarzel", MB_OK), 0);
  ASSERT_EQ(machine.messageBoxes.size(), 2u);
  EXPECT_EQ(machine.messageBoxes[0].text, "Go on?");
  EXPECT_EQ(machine.messageBoxes[0].type, MB_YESNO | MB_ICONQUESTION);
}

TEST(SimulatedSystem, RegistryPathsAndNamesIgnoreLetterCase) {
  SimulatedMachine machine;
  machine.SetRegistryValue(RegistryRoot::LocalMachine, "Hardware\\Description", "Identifier",
                           {REG_SZ, "x86", 0});
  machine.AddRegistryKey(RegistryRoot::CurrentConfig, "Display\\Settings");
  const auto key = machine.RegistryKey(RegistryRoot::LocalMachine, "HARDWARE\\description");
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->at("IDENTIFIER").text, "x86");
  // A key without values is found and empty, which differs from the missing key below, where the
  // result holds nothing.
  EXPECT_TRUE(machine.RegistryKey(RegistryRoot::CurrentConfig, "display\\settings")->empty());
  EXPECT_FALSE(machine.RegistryKey(RegistryRoot::CurrentUser, "Hardware\\Description"));
  // The lookup that found no key counts too.
  EXPECT_EQ(machine.registryKeysRead, 3);
}

}  // namespace
}  // namespace quarzel
