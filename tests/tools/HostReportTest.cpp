// This machine's own report, measured for real.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "ToolFixture.h"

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

  const CpuidAnswer leaf0 = TheHostMachine().Cpuid(0);
  std::string vendor;
  for (const uint32_t word : {leaf0.EBX, leaf0.EDX, leaf0.ECX}) {
    for (int shift = 0; shift < 32; shift += 8) vendor += static_cast<char>(word >> shift);
  }
  EXPECT_EQ(lines[2], "Vendor: " + vendor);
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
  EXPECT_EQ(recorded.err, "") << "this processor's ranges fit within the cap";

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

}  // namespace
}  // namespace quarzel
