// This machine's own report, measured for real.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "ToolFixture.h"
#include "platform/CpuidAnswers.h"
#include "platform/CpuidRecording.h"

namespace quarzel {
namespace {

TEST(HostReport, IsTheWholeReportOfThisProcessor) {
  if (test::Emulated()) GTEST_SKIP() << "the emulator's processor is not this machine's";
  const test::ToolRun run = test::RunTool({});
  ASSERT_EQ(run.exitCode, kExitReported) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = test::ReportLinesOf(run.out);
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[0], "Quarzel build55");

  EXPECT_EQ(lines[2], "Vendor: " + VendorIdText(TheHostMachine().Cpuid(0)));
  EXPECT_EQ(lines[24], "Cpu signature" + std::to_string(TheHostMachine().Cpuid(1).EAX));
  EXPECT_TRUE(lines[26].starts_with("Windows version: ")) << lines[26];
}

// The clock line's figure to the nearest whole MHz, whichever decimal
// separator it was written with.
uint32_t MeasuredMegahertz(const std::string& speedLine) {
  std::string figure = speedLine.substr(speedLine.find(": ") + 2);
  for (char& c : figure) c = c == ',' ? '.' : c;
  return static_cast<uint32_t>(std::lround(std::strtod(figure.c_str(), nullptr)));
}

// Recorded, then replayed at the measured clock, this processor gives its own
// report; only the measured speeds (lines 10, 22 and 23) may differ.
TEST(HostReport, ARecordingOfThisProcessorReplaysToItsReport) {
  if (test::Emulated()) GTEST_SKIP() << "the emulator's processor is not this machine's";
  const test::ToolRun plain = test::RunTool({});
  ASSERT_EQ(plain.exitCode, kExitReported) << plain.err;
  const test::ToolRun recorded = test::RunTool({"--record", "-"});
  ASSERT_EQ(recorded.exitCode, kExitReported) << recorded.err;
  EXPECT_EQ(recorded.err.find("only the first"), std::string::npos)
      << "this processor's ranges fit within the cap: " << recorded.err;

  std::vector<std::string> expected = test::ReportLinesOf(plain.out);
  ASSERT_EQ(expected.size(), 27u);
  const uint32_t megahertz = MeasuredMegahertz(expected[9]);
  ASSERT_GT(megahertz, 0u) << expected[9];

  const std::string path = testing::TempDir() + "quarzel-host-recording.txt";
  std::ofstream(path, std::ios::binary) << recorded.out;
  const test::ToolRun replayed =
      test::RunTool({"--replay", path, "--mhz", std::to_string(megahertz)});
  std::remove(path.c_str());
  ASSERT_EQ(replayed.exitCode, kExitReported) << replayed.err;
  std::vector<std::string> lines = test::ReportLinesOf(replayed.out);
  ASSERT_EQ(lines.size(), 27u);
  for (const size_t speed : {9, 21, 22}) {
    EXPECT_TRUE(lines[speed].ends_with(" Mhz")) << lines[speed];
    lines[speed] = expected[speed] = "(speed)";
  }
  EXPECT_EQ(lines, expected);
}

// The numbers of the sections a recording holds, in order.
std::vector<uint32_t> SectionNumbers(const std::string& recording) {
  std::istringstream in(recording);
  const CpuidRecording read = ParseCpuidRecording(in, "recording");
  std::vector<uint32_t> numbers;
  for (const ProcessorAnswers& processor : read.value_or(MachineAnswers{})) {
    numbers.push_back(processor.number);
  }
  return numbers;
}

// Every logical processor the program may run on gets its own section, and
// the thread's affinity is what it was before.
TEST(HostRecording, HasASectionForEveryLogicalProcessorTheProgramMayRunOn) {
  if (test::Emulated()) GTEST_SKIP() << "the emulator's processor is not this machine's";
  Machine& host = TheHostMachine();
  const LogicalProcessors before = host.ListLogicalProcessors();
  ASSERT_FALSE(before.usable.empty());
  const test::ToolRun recorded = test::RunTool({"--record", "-"});
  ASSERT_EQ(recorded.exitCode, kExitReported) << recorded.err;
  EXPECT_EQ(SectionNumbers(recorded.out), before.usable);
  EXPECT_EQ(host.ListLogicalProcessors().usable, before.usable);
  // Each processor answers leaf 1 with its own APIC id (EBX bits 24-31).
  std::istringstream in(recorded.out);
  const CpuidRecording read = ParseCpuidRecording(in, "recording");
  std::set<uint32_t> apicIds;
  for (const ProcessorAnswers& processor : *read) apicIds.insert(processor.Ask(1).EBX >> 24);
  EXPECT_EQ(apicIds.size(), read->size());
}

// Work run on one logical processor runs there (it reads that processor's
// APIC id, as the recording of every processor has it), and afterwards the
// thread may run where it could before, also after work that failed. (A
// restricted affinity, as taskset -c sets it: restricted-affinity.sh.)
TEST(HostRecording, WorkOnOneProcessorRunsThereAndTheAffinityComesBack) {
  if (test::Emulated()) GTEST_SKIP() << "the emulator's processor is not this machine's";
  Machine& host = TheHostMachine();
  const LogicalProcessors before = host.ListLogicalProcessors();
  ASSERT_FALSE(before.usable.empty());
  const test::ToolRun recorded = test::RunTool({"--record", "-"});
  std::istringstream in(recorded.out);
  const CpuidRecording all = ParseCpuidRecording(in, "recording");
  ASSERT_TRUE(all.has_value());
  for (const ProcessorAnswers& processor : *all) {
    uint32_t apicId = 0;
    ASSERT_TRUE(host.RunOnProcessor(processor.number, [&] { apicId = host.Cpuid(1).EBX >> 24; }));
    EXPECT_EQ(apicId, processor.Ask(1).EBX >> 24) << processor.number;
    EXPECT_EQ(host.ListLogicalProcessors().usable, before.usable);
  }
  EXPECT_THROW(
      host.RunOnProcessor(before.usable.back(), [] { throw std::runtime_error("failed"); }),
      std::runtime_error);
  EXPECT_EQ(host.ListLogicalProcessors().usable, before.usable);
}

}  // namespace
}  // namespace quarzel
