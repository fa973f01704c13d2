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

constexpr char kDate[] = "2026-01-02 03:04:05 UTC";

// A processor reporting `highestStandard` and `highestExtended`; every leaf
// it holds answers its own number, so a misplaced answer shows.
SimulatedMachine ProcessorWithRanges(uint32_t highestStandard, uint32_t highestExtended) {
  SimulatedMachine machine({{0, test::VendorLeaf(highestStandard, "GenuineIntel")},
                            {0x80000000, {highestExtended, 0, 0, 0}}});
  for (uint32_t leaf : {1u, 3u, 0x3Fu, 0x40u, 0x80000004u, 0x8000003Fu, 0x80000040u, 0x40000000u}) {
    machine.leaves[leaf] = {leaf, ~leaf, leaf ^ 0x5A5A5A5A, leaf + 1};
  }
  return machine;
}

std::set<uint32_t> LeafNumbers(const CpuidRecord& record) {
  std::set<uint32_t> numbers;
  for (const auto& [leaf, answer] : *record.leaves) numbers.insert(leaf);
  return numbers;
}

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
    ASSERT_TRUE(record.leaves.has_value());
    EXPECT_EQ(LeafNumbers(record), c.leaves);
    for (const auto& [leaf, answer] : *record.leaves) {
      EXPECT_EQ(answer, machine.Cpuid(leaf)) << std::hex << leaf;
    }
    EXPECT_EQ(record.notes, c.notes);

    // Each cut is told in the file too, after the identity lines.
    const std::vector<std::string> comments = CommentLines(RecordingText(record, kDate));
    ASSERT_EQ(comments.size(), 2 + c.notes.size());
    for (size_t i = 0; i < c.notes.size(); ++i) EXPECT_EQ(comments[2 + i], "# " + c.notes[i]);
  }
}

// Leaf 2 answers differently on each execution here: its first answer says
// how often it must run, and the recording keeps the answer the program
// decodes, that of the last execution.
class CountingLeaf2 : public SimulatedMachine {
 public:
  explicit CountingLeaf2(uint8_t times)
      : SimulatedMachine({{0, test::VendorLeaf(2, "GenuineIntel")}}), times_(times) {}
  CpuidAnswer Cpuid(uint32_t leaf) override {
    const CpuidAnswer answer = SimulatedMachine::Cpuid(leaf);
    if (leaf != 2) return answer;
    const auto execution = static_cast<uint32_t>(cpuidCount[2]);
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
    ASSERT_TRUE(record.leaves.has_value());
    EXPECT_EQ(record.leaves->at(2),
              (CpuidAnswer{c.times | c.lastExecution << 8, 0, 0, c.lastExecution}))
        << int{c.times};
    EXPECT_EQ(machine.cpuidCount[2], static_cast<int>(c.lastExecution)) << int{c.times};
  }
}

TEST(CpuidRecorder, AProcessorWithoutCpuidGivesARecordingWithoutCpuidLines) {
  SimulatedMachine machine(FlagsModel::i80486);
  const CpuidRecord record = RecordCpuid(machine);
  EXPECT_FALSE(record.leaves.has_value());
  EXPECT_EQ(machine.CpuidExecutions(), 0);

  const std::string text = RecordingText(record, kDate);
  EXPECT_EQ(text, "# quarzel-report (Quarzel) " QUARZEL_VERSION ", recorded " + std::string(kDate) +
                      "\n# no CPUID: this processor cannot execute the instruction\n");
  std::istringstream in(text);
  EXPECT_FALSE(ParseCpuidRecording(in, "recording").has_value());
}

TEST(CpuidRecorder, TheFileNamesTheProgramTheDateTheVendorIdAndTheSignature) {
  SimulatedMachine katmai = test::RecordedProcessor("pentium-iii-katmai.txt");
  EXPECT_EQ(RecordingText(RecordCpuid(katmai), kDate),
            "# quarzel-report (Quarzel) " QUARZEL_VERSION
            ", recorded 2026-01-02 03:04:05 UTC\n"
            "# vendor id \"GenuineIntel\", signature 00000673\n"
            "CPUID 00000000: 00000003-756E6547-6C65746E-49656E69\n"
            "CPUID 00000001: 00000673-00000000-00000000-0387F9FF\n"
            "CPUID 00000002: 03020101-00000000-00000000-0C040843\n"
            "CPUID 00000003: 00000000-00000000-8EF18AEE-0000D043\n"
            "CPUID 80000000: 00000000-00000000-00000000-00000000\n");

  // A vendor id is any twelve bytes; a line break among them must not end
  // the comment.
  SimulatedMachine odd({{0, test::VendorLeaf(0, "Ge\nu\"\\ne\0Int")}});
  EXPECT_EQ(CommentLines(RecordingText(RecordCpuid(odd), kDate)).at(1),
            "# vendor id \"Ge\\x0Au\\x22\\x5Cne\\x00Int\", no signature (no leaf 1)");
}

// What a recording holds, a replay answers: every recorded processor and a
// few odd ones, recorded and read back.
TEST(CpuidRecorder, ARecordingReloadsToTheSameAnswers) {
  std::vector<std::unique_ptr<SimulatedMachine>> machines;
  for (const auto& entry : fs::directory_iterator(test::FixturePath("cpuid"))) {
    if (entry.path().extension() == ".txt") {
      machines.push_back(std::make_unique<SimulatedMachine>(
          test::RecordedProcessor(entry.path().filename().string())));
    }
  }
  machines.push_back(std::make_unique<SimulatedMachine>(
      std::map<uint32_t, CpuidAnswer>{{0, test::VendorLeaf(1, "Ge\nu\"\\ne\0Int")}}));
  machines.push_back(
      std::make_unique<SimulatedMachine>(ProcessorWithRanges(0xFFFFFFFF, 0x80000040)));
  machines.push_back(std::make_unique<CountingLeaf2>(3));
  for (const auto& machine : machines) {
    const CpuidRecord record = RecordCpuid(*machine);
    std::istringstream in(RecordingText(record, kDate));
    const CpuidRecording reloaded = ParseCpuidRecording(in, "recording");
    ASSERT_TRUE(reloaded.has_value());
    EXPECT_EQ(*reloaded, *record.leaves);
  }
}

}  // namespace
}  // namespace quarzel
