// This machine's own report, measured for real.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quarzel
