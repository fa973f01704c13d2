/*
 * Checks which CPUID leaves and subleaves RecordCpuid takes from a simulated machine, and how
 * RecordingText writes them down. A record holds the answers of each logical processor, or no
 * processors at all where CPUID is missing, plus notes on whatever was left out; the notes come
 * back as comment lines in the text. Small helpers reduce a record to sets of leaf or subleaf
 * numbers, so what was asked is compared apart from what was answered. The last test closes the
 * circle: text parsed by ParseCpuidRecording must equal the record it came from.
 */
#include "tools/CpuidRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "support/Fixtures.h"

namespace quarzel {
namespace {

namespace fs = std::filesystem;

// The date is handed to RecordingText, never read from a clock there, so whole texts can be
// compared.
constexpr char kDate[] = "2026-01-02 03:04:05 UTC";

// A processor reporting `highestStandard` and `highestExtended`; every leaf
// it holds answers its own number, so a misplaced answer shows.
SimulatedMachine ProcessorWithRanges(uint32_t highestStandard, uint32_t highestExtended) {
  SimulatedMachine machine({{0, test::VendorLeaf(highestStandard, "GenuineIntel")},
                            {0x80000000, {highestExtended, 0, 0, 0}}});
  // The leaves sit on both sides of the bound: 3F is the last one recorded, 40 the first one cut.
  // Leaf 1's ECX becomes 1 ^ 5A5A5A5A = 5A5A5A5B, with bit 31 clear, so no hypervisor is announced
  // and leaf 40000000 must stay out of the record although it holds an answer.
  for (uint32_t leaf : {1u, 3u, 0x3Fu, 0x40u, 0x80000004u, 0x8000003Fu, 0x80000040u, 0x40000000u}) {
    machine.Leaf(leaf) = {leaf, ~leaf, leaf ^ 0x5A5A5A5A, leaf + 1};
  }
  return machine;
}

// Looks at the first processor only and folds the subleaves of a leaf into one number. It
// dereferences the processors unchecked, so the machine recorded must have CPUID.
std::set<uint32_t> LeafNumbers(const CpuidRecord& record) {
  std::set<uint32_t> numbers;
  for (const auto& [question, answer] : record.processors->front().answers) {
    numbers.insert(question.leaf);
  }
  return numbers;
}

// Both ends are included. A last leaf of FFFFFFFF would never end the loop, since the counter
// wraps to 0; the expected sets therefore stop at the bound.
std::set<uint32_t> Range(uint32_t first, uint32_t last) {
  std::set<uint32_t> numbers;
  for (uint32_t leaf = first; leaf <= last; ++leaf) numbers.insert(leaf);
  return numbers;
}

std::set<uint32_t> Union(std::set<uint32_t> a, const std::set<uint32_t>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

std::vector<std::string> CommentLines(const std::string& text) {
  std::vector<std::string> comments;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with('#')) comments.push_back(line);
  }
  return comments;
}

// A highest leaf of 3F makes exactly 64 leaves and no note; 40 makes 65, so one leaf is dropped
// and each range gets its own note. A highest extended leaf of 7FFFFFFF lies below 80000000 and
// counts as no extended range.
TEST(CpuidRecorder, RecordsBothRangesUpToTheirHighestLeafAndCutsThemAt64) {
  const struct {
    uint32_t highestStandard;
    uint32_t highestExtended;
    std::set<uint32_t> leaves;
    std::vector<std::string> notes;
  } cases[] = {
      {3, 0x80000004, Union(Range(0, 3), Range(0x80000000, 0x80000004)), {}},
      // No extended range: the answer that says so is still what the program reads.
      {1, 0, {0, 1, 0x80000000}, {}},
      {0, 0x7FFFFFFF, {0, 0x80000000}, {}},
      {0x3F, 0x8000003F, Union(Range(0, 0x3F), Range(0x80000000, 0x8000003F)), {}},
      {0x40,
       0x80000040,
       Union(Range(0, 0x3F), Range(0x80000000, 0x8000003F)),
       {"only the first 64 standard leaves are recorded: the processor reports leaves up to "
        "00000040",
        "only the first 64 extended leaves are recorded: the processor reports leaves up to "
        "80000040"}},
      {0xFFFFFFFF,
       0xFFFFFFFF,
       Union(Range(0, 0x3F), Range(0x80000000, 0x8000003F)),
       {"only the first 64 standard leaves are recorded: the processor reports leaves up to "
        "FFFFFFFF",
        "only the first 64 extended leaves are recorded: the processor reports leaves up to "
        "FFFFFFFF"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.highestStandard << " " << c.highestExtended);
    SimulatedMachine machine = ProcessorWithRanges(c.highestStandard, c.highestExtended);
    const CpuidRecord record = RecordCpuid(machine);
    ASSERT_TRUE(record.processors.has_value());
    EXPECT_EQ(LeafNumbers(record), c.leaves);
    for (const auto& [question, answer] : record.processors->front().answers) {
      EXPECT_EQ(answer, machine.Cpuid(question.leaf, question.subleaf))
          << std::hex << question.leaf;
    }
    EXPECT_EQ(record.notes, c.notes);

    // Each cut is told in the file too, after the identity lines.
    const std::vector<std::string> comments = CommentLines(RecordingText(record, kDate));
    // The three lines before the notes are the program with its date, the vendor id with the
    // signature, and the processor count. The notes follow in the order of the record.
    ASSERT_EQ(comments.size(), 3 + c.notes.size());
    for (size_t i = 0; i < c.notes.size(); ++i) EXPECT_EQ(comments[3 + i], "# " + c.notes[i]);
  }
}

// Leaf 2 answers differently on each execution here: its first answer says
// how often it must run, and the recording keeps the answer the program
// decodes, that of the last execution.
class CountingLeaf2 : public SimulatedMachine {
 public:
  explicit CountingLeaf2(uint8_t times)
      : SimulatedMachine({{0, test::VendorLeaf(2, "GenuineIntel")}}), times_(times) {}
  CpuidAnswer Cpuid(uint32_t leaf, uint32_t subleaf = 0) override {
    // The base class counts the execution, so it has to run first: the count read below then
    // includes this one and starts at 1.
    const CpuidAnswer answer = SimulatedMachine::Cpuid(leaf, subleaf);
    if (leaf != 2) return answer;
    const auto execution = static_cast<uint32_t>(cpuidCount[2]);
    // The execution number goes above the low byte, so each answer still gives the same repeat
    // count while differing from the one before.
    return {times_ | execution << 8, 0, 0, execution};
  }

 private:
  uint8_t times_;
};

TEST(CpuidRecorder, KeepsTheLeaf2AnswerOfTheLastExecutionTheProgramMakes) {
  // The first answer's low byte n: 0 or 1 means once; otherwise the leaf
  // runs n more times.
  const struct {
    uint8_t times;
    uint32_t lastExecution;
  } cases[] = {{0, 1}, {1, 1}, {2, 3}, {5, 6}, {255, 256}};
  for (const auto& c : cases) {
    CountingLeaf2 machine(c.times);
    const CpuidRecord record = RecordCpuid(machine);
    ASSERT_TRUE(record.processors.has_value());
    // For 5 the leaf runs once and then five times more, so the answer kept is that of execution
    // 6, with EAX 5 | 6 << 8 = 00000605.
    EXPECT_EQ(record.processors->front().Ask(2),
              (CpuidAnswer{c.times | c.lastExecution << 8, 0, 0, c.lastExecution}))
        << int{c.times};
    // The count must match exactly: one execution more or less would leave the recorder with a
    // different answer from the one the program decodes.
    EXPECT_EQ(machine.cpuidCount[2], static_cast<int>(c.lastExecution)) << int{c.times};
  }
}

TEST(CpuidRecorder, AProcessorWithoutCpuidGivesARecordingWithoutCpuidLines) {
  SimulatedMachine machine(FlagsModel::i80486);
  const CpuidRecord record = RecordCpuid(machine);
  // No processors at all is a state of its own, told apart from a processor that answers zeros.
  // Not one CPUID may be executed on the way, since such a processor cannot run the instruction.
  EXPECT_FALSE(record.processors.has_value());
  EXPECT_EQ(machine.CpuidExecutions(), 0);

  const std::string text = RecordingText(record, kDate);
  EXPECT_EQ(text, "# quarzel-report (Quarzel) " QUARZEL_VERSION ", recorded " + std::string(kDate) +
                      "\n# no CPUID: this processor cannot execute the instruction\n");
  std::istringstream in(text);
  // With comments alone in the text there is nothing to replay, so the parser gives no recording
  // rather than an empty one.
  EXPECT_FALSE(ParseCpuidRecording(in, "recording").has_value());
}

TEST(CpuidRecorder, TheFileNamesTheProgramTheDateTheVendorIdAndTheSignature) {
  SimulatedMachine katmai = test::RecordedProcessor("pentium-iii-katmai.txt");
  // The whole text is compared, which fixes the line format: registers in the order EAX, EBX, ECX,
  // EDX, each as eight hexadecimal digits. Leaf 80000000 answers zeros here and is written all the
  // same.
  EXPECT_EQ(RecordingText(RecordCpuid(katmai), kDate),
            "# quarzel-report (Quarzel) " QUARZEL_VERSION
            ", recorded 2026-01-02 03:04:05 UTC\n"
            "# vendor id \"GenuineIntel\", signature 00000673\n"
            "# 1 logical processor recorded, each in its own section\n"
            "------[ CPUID Registers / Logical CPU #0 ]------\n"
            "CPUID 00000000: 00000003-756E6547-6C65746E-49656E69\n"
            "CPUID 00000001: 00000673-00000000-00000000-0387F9FF\n"
            "CPUID 00000002: 03020101-00000000-00000000-0C040843\n"
            "CPUID 00000003: 00000000-00000000-8EF18AEE-0000D043\n"
            "CPUID 80000000: 00000000-00000000-00000000-00000000\n");

  // A vendor id is any twelve bytes; a line break among them must not end
  // the comment.
  SimulatedMachine odd({{0, test::VendorLeaf(0, "Ge\nu\"\\ne\0Int")}});
  // The line break, the quote, the backslash and the NUL each become \x and two digits. Escaping
  // the backslash too keeps a real one from being taken for the start of an escape. The highest
  // leaf is 0, so there is no signature to name.
  EXPECT_EQ(CommentLines(RecordingText(RecordCpuid(odd), kDate)).at(1),
            "# vendor id \"Ge\\x0Au\\x22\\x5Cne\\x00Int\", no signature (no leaf 1)");
}

using Questions = std::set<std::pair<uint32_t, uint32_t>>;

Questions QuestionsOf(const ProcessorAnswers& processor, uint32_t leaf) {
  Questions questions;
  for (const auto& [question, answer] : processor.answers) {
    if (question.leaf == leaf) questions.insert({question.leaf, question.subleaf});
  }
  return questions;
}

Questions Subleaves(uint32_t leaf, std::initializer_list<uint32_t> subleaves) {
  Questions questions;
  for (const uint32_t subleaf : subleaves) questions.insert({leaf, subleaf});
  return questions;
}

// Each leaf with subleaves is asked for those it says it has, as the vendors'
// manuals say to read them; a list that never ends stops at the bound, and
// the file says so.
TEST(CpuidRecorder, RecordsTheSubleavesEachLeafDefines) {
  // A cache's type is in the low bits of EAX, a topology level's type in ECX from bit 8. Lists
  // that run until type 0 leave out the subleaf that ends them, unless it is subleaf 0: in the
  // first case 3 answers zeros, so neither it nor 4 is recorded. For leaf D, EAX 207 gives
  // components 0, 1, 2 and 9, EDX 80000 gives 32 + 19 = 51, and ECX 1900 of subleaf 1 gives 8, 11
  // and 12.
  const uint32_t kCache = 1, kLevel = 1 << 8;
  const struct {
    const char* what;
    uint32_t leaf;
    std::map<uint32_t, CpuidAnswer> subleaves;  // every other answers zeros
    Questions recorded;
    const char* note;
  } cases[] = {
      {"caches until type 0",
       4,
       {{0, {kCache}}, {1, {2}}, {2, {3}}, {4, {1}}},
       Subleaves(4, {0, 1, 2}),
       nullptr},
      {"no cache at all", 4, {{1, {kCache}}}, Subleaves(4, {0}), nullptr},
      {"AMD's caches",
       0x8000001D,
       {{0, {kCache}}, {1, {kCache}}},
       Subleaves(0x8000001D, {0, 1}),
       nullptr},
      {"features up to EAX", 7, {{0, {2}}, {5, {1}}}, Subleaves(7, {0, 1, 2}), nullptr},
      {"topology until level type 0",
       0xB,
       {{0, {0, 0, kLevel}}, {1, {0, 0, 2 * kLevel}}},
       Subleaves(0xB, {0, 1}),
       nullptr},
      {"V2 topology",
       0x1F,
       {{0, {0, 0, kLevel}}, {1, {0, 0, 2 * kLevel}}, {2, {0, 0, 5 * kLevel}}},
       Subleaves(0x1F, {0, 1, 2}),
       nullptr},
      {"AMD topology", 0x80000026, {{0, {0, 0, kLevel}}}, Subleaves(0x80000026, {0}), nullptr},
      {"XSAVE components of XCR0 and XSS",
       0xD,
       {{0, {0x207, 0, 0, 0x80000}}, {1, {0, 0, 0x1900, 0}}},
       Subleaves(0xD, {0, 1, 2, 8, 9, 11, 12, 51}),
       nullptr},
      {"monitoring by EDX's bits", 0xF, {{0, {0, 0xFF, 0, 0x2}}}, Subleaves(0xF, {0, 1}), nullptr},
      {"allocation by EBX's bits", 0x10, {{0, {0, 0xE}}}, Subleaves(0x10, {0, 1, 2, 3}), nullptr},
      {"AMD QoS by EBX's bits",
       0x80000020,
       {{0, {0, 0x6}}},
       Subleaves(0x80000020, {0, 1, 2}),
       nullptr},
      {"SGX sections until type 0",
       0x12,
       {{2, {1}}, {3, {1}}},
       Subleaves(0x12, {0, 1, 2, 3}),
       nullptr},
      {"a leaf without subleaves", 6, {{0, {7}}, {1, {7}}}, Subleaves(6, {0}), nullptr},
      {"a list that never ends",
       4,
       {},
       {},
       "leaf 00000004 does not end its list of subleaves: only the first 64 are recorded"},
      {"an absurd highest subleaf",
       0x14,
       {{0, {0xFFFFFFFF}}},
       {},
       "leaf 00000014 reports subleaves up to FFFFFFFF: only the first 64 are recorded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The leaf under test is made the highest of its range, as a leaf beyond the reported highest
    // would not be asked. The other leaves in range answer zeros and must add no notes.
    const uint32_t highest = c.leaf & 0x80000000 ? 0x20 : c.leaf;
    SimulatedMachine machine({{0, test::VendorLeaf(highest, "GenuineIntel")},
                              {0x80000000, {c.leaf & 0x80000000 ? c.leaf : 0}}});
    for (const auto& [subleaf, answer] : c.subleaves) machine.Leaf(c.leaf, subleaf) = answer;
    if (c.note) {
      // Every subleaf goes on: cache type 1; EAX of the highest subleaf.
      for (uint32_t subleaf = 0; subleaf < 100; ++subleaf) {
        machine.Leaf(c.leaf, subleaf).EAX = subleaf == 0 && c.leaf == 0x14 ? 0xFFFFFFFF : 1;
      }
    }
    const CpuidRecord record = RecordCpuid(machine);
    ASSERT_TRUE(record.processors.has_value());
    const ProcessorAnswers& recorded = record.processors->front();
    if (c.note) {
      EXPECT_EQ(QuestionsOf(recorded, c.leaf).size(), kMaxRecordedSubleaves);
      EXPECT_EQ(record.notes, std::vector<std::string>{c.note});
      continue;
    }
    EXPECT_EQ(QuestionsOf(recorded, c.leaf), c.recorded);
    EXPECT_EQ(record.notes, std::vector<std::string>{});
    // Every recorded answer is compared, not just those of the leaf under test, so one stored
    // under the wrong subleaf shows.
    for (const auto& [question, answer] : recorded.answers) {
      EXPECT_EQ(answer, machine.processors[0].Ask(question.leaf, question.subleaf));
    }
  }
}

// In a virtual machine leaf 1 says so, and leaf 40000000 names the
// hypervisor and its highest leaf: that range is recorded too.
TEST(CpuidRecorder, RecordsTheHypervisorLeavesWhereLeaf1SaysThereIsOne) {
  // Bit 31 of leaf 1's ECX announces the hypervisor, and EAX of leaf 40000000 gives the end of its
  // range. A far end such as 40001000 is not cut at 64 like the other ranges: leaf 40000000 alone
  // is recorded.
  const struct {
    uint32_t leaf1Ecx;
    uint32_t highest;
    std::set<uint32_t> hypervisorLeaves;
  } cases[] = {
      {0x80000000, 0x40000003, {0x40000000, 0x40000001, 0x40000002, 0x40000003}},
      {0x80000000, 0x40000000, {0x40000000}},
      {0x80000000, 0x00000007, {0x40000000}},  // no range: the leaf alone
      {0x80000000, 0x40001000, Range(0x40000000, 0x40000000)},
      {0x00000000, 0x40000003, {}},  // no hypervisor
  };
  for (const auto& c : cases) {
    SimulatedMachine machine({{0, test::VendorLeaf(1, "GenuineIntel")},
                              {1, {0x906A3, 0, c.leaf1Ecx, 0}},
                              {0x40000000, {c.highest, 0x4B4D564B, 0x564B4D56, 0x4D}}});
    std::set<uint32_t> hypervisorLeaves;
    for (const uint32_t leaf : LeafNumbers(RecordCpuid(machine))) {
      // Keeps leaves 40000000 to 4FFFFFFF, since the record also holds the standard leaves and
      // 80000000.
      if (leaf >> 28 == 4) hypervisorLeaves.insert(leaf);
    }
    EXPECT_EQ(hypervisorLeaves, c.hypervisorLeaves) << std::hex << c.highest;
  }
}

// Every logical processor the program may run on, each in its own section with
// its own answers; those it may not run on are counted and told.
TEST(CpuidRecorder, RecordsEveryLogicalProcessorInItsOwnSection) {
  // The numbers start at 8, so a recorder that wrote a processor's place in the list instead of
  // its number would fail. Leaves 1A and 4 differ between processors, which shows answers taken on
  // the wrong one.
  MachineAnswers processors(3);
  for (uint32_t i = 0; i < 3; ++i) {
    processors[i].number = i + 8;
    processors[i].answers[{0}] = test::VendorLeaf(0x1A, "GenuineIntel");
    processors[i].answers[{0x1A}] = {i < 2 ? 0x40000001u : 0x20000001u};
    processors[i].answers[{4, 0}] = {0x121 + i};
  }
  // A processor listed that cannot be reached when its turn comes.
  class OneGone : public SimulatedMachine {
   public:
    using SimulatedMachine::SimulatedMachine;
    LogicalProcessors ListLogicalProcessors() override {
      LogicalProcessors list = SimulatedMachine::ListLogicalProcessors();
      // The unreachable processor goes second, making the list 8, 9999, 9, 10: the recorder must
      // carry on with the rest after a failure, not stop there.
      list.usable.insert(list.usable.begin() + 1, 9999);
      return list;
    }
  } machine(processors);
  // These two are left out by the list itself; with processor 9999, which fails later, the record
  // must count 3.
  machine.skippedProcessors = 2;
  const CpuidRecord record = RecordCpuid(machine);
  ASSERT_TRUE(record.processors.has_value());
  ASSERT_EQ(record.processors->size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    const ProcessorAnswers& recorded = (*record.processors)[i];
    EXPECT_EQ(recorded.number, i + 8);
    EXPECT_EQ(recorded.Ask(0x1A), processors[i].Ask(0x1A));
    EXPECT_EQ(recorded.Ask(4, 0), processors[i].Ask(4, 0));
  }
  EXPECT_EQ(record.skipped, 3u);
  const std::string skipped =
      "3 logical processors are not recorded: the program may not run there (its affinity, a "
      "cpuset, or offline)";
  EXPECT_EQ(record.notes, std::vector<std::string>{skipped});

  const std::string text = RecordingText(record, kDate);
  // Leaf 1 holds no answer here, but the highest leaf 1A puts it in range, so the signature reads
  // as zeros; "no signature" is kept for a highest leaf of 0.
  EXPECT_EQ(CommentLines(text),
            (std::vector<std::string>{
                "# quarzel-report (Quarzel) " QUARZEL_VERSION ", recorded " + std::string(kDate),
                "# vendor id \"GenuineIntel\", signature 00000000",
                "# 3 logical processors recorded, each in its own section", "# " + skipped}));
  EXPECT_NE(text.find("------[ CPUID Registers / Logical CPU #9 ]------\n"
                      "CPUID 00000000: 0000001A-756E6547-6C65746E-49656E69\n"
                      "CPUID 00000001: 00000000-00000000-00000000-00000000\n"),
            std::string::npos)
      << text;
  // This is processor 9's answer, 121 + 1. Leaf 4 has subleaves, so its line ends with the subleaf
  // number, which the parser needs to tell such lines apart.
  EXPECT_NE(text.find("CPUID 00000004: 00000122-00000000-00000000-00000000 [SL 00]\n"),
            std::string::npos);
  std::istringstream in(text);
  EXPECT_EQ(ParseCpuidRecording(in, "recording"), record.processors);
}

// What a recording holds, a replay answers: every recorded processor and a
// few odd ones, recorded and read back.
TEST(CpuidRecorder, ARecordingReloadsToTheSameAnswers) {
  // Held by pointer because CountingLeaf2 overrides Cpuid: stored by value as a SimulatedMachine
  // it would be sliced and lose its changing answers.
  std::vector<std::unique_ptr<SimulatedMachine>> machines;
  for (const auto& entry : fs::directory_iterator(test::FixturePath("cpuid"))) {
    if (entry.path().extension() == ".txt") {
      machines.push_back(std::make_unique<SimulatedMachine>(
          test::RecordedProcessor(entry.path().filename().string())));
    }
  }
  machines.push_back(std::make_unique<SimulatedMachine>(
      std::map<uint32_t, CpuidAnswer>{{0, test::VendorLeaf(1, "Ge\nu\"\\ne\0Int")}}));
  // Both ranges are cut here, so the text carries notes among its comments, and the parser has to
  // pass over them.
  machines.push_back(
      std::make_unique<SimulatedMachine>(ProcessorWithRanges(0xFFFFFFFF, 0x80000040)));
  machines.push_back(std::make_unique<CountingLeaf2>(3));
  for (const auto& machine : machines) {
    const CpuidRecord record = RecordCpuid(*machine);
    std::istringstream in(RecordingText(record, kDate));
    const CpuidRecording reloaded = ParseCpuidRecording(in, "recording");
    ASSERT_TRUE(reloaded.has_value());
    // The reloaded answers are compared with the record, not with the machine: asking
    // CountingLeaf2 once more would give a new leaf 2 answer. The record is dereferenced
    // unchecked, so a machine without CPUID cannot join this list.
    EXPECT_EQ(*reloaded, *record.processors);
  }
}

}  // namespace
}  // namespace quarzel
