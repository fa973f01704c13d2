// The report of every recorded processor at the default clock, against the
// golden reports beside this file. Line 27 is this machine's Windows version
// line; the golden files hold a placeholder there.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ToolFixture.h"

namespace quarzel {
namespace {

namespace fs = std::filesystem;

// Found from the fixtures, not from __FILE__, which a build may shorten to a
// relative path (as Debian's -ffile-prefix-map does).
const fs::path kGoldenFolder = fs::path(QUARZEL_FIXTURES).parent_path() / "tools" / "golden";
constexpr char kVersionPlaceholder[] = "Windows version: {this machine}";

std::vector<std::string> GoldenLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What FormCreate makes of this machine's version facts on an NT-platform
// system: the registry's product name and build number.
std::string HostVersionLine() {
  Machine& host = TheHostMachine();
  const std::optional<VersionFacts> version = host.Version();
  EXPECT_TRUE(version && version->platformId == 2) << "this machine is not on the NT platform";
  const std::optional<RegistryKeyValues> key = host.RegistryKey(
      RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
  auto text = [&](const char* name) {
    if (!key || !key->contains(name)) return std::string();
    return key->at(name).text;
  };
  return "Windows version: " + text("ProductName") + " Build " + text("CurrentBuildNumber");
}

std::vector<std::string> Recordings() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(test::FixturePath("cpuid"))) {
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class GoldenReport : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenReport, ReplayGivesTheGoldenReportByteForByte) {
  std::vector<std::string> expected = GoldenLines(kGoldenFolder / (GetParam() + ".txt"));
  ASSERT_EQ(expected.size(), 27u) << "golden report missing or not 27 lines";
  ASSERT_EQ(expected[26], kVersionPlaceholder);
  expected[26] = HostVersionLine();
  std::string expectedText;
  for (const std::string& line : expected) expectedText += line + "\r\n";

  const test::ToolRun run = test::RunTool({"--replay", test::RecordingPath(GetParam())});

  EXPECT_EQ(run.exitCode, kExitReported);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, expectedText);
  if (run.out != expectedText) {
    const std::vector<std::string> lines = test::ReportLinesOf(run.out);
    for (size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
      const std::string got = i < lines.size() ? lines[i] : "(none)";
      const std::string want = i < expected.size() ? expected[i] : "(none)";
      EXPECT_EQ(got, want) << "line " << i + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RecordedProcessors, GoldenReport, ::testing::ValuesIn(Recordings()),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(GoldenReports, EveryGoldenReportHasItsRecording) {
  for (const auto& entry : fs::directory_iterator(kGoldenFolder)) {
    EXPECT_TRUE(fs::exists(test::RecordingPath(entry.path().stem().string()))) << entry.path();
  }
}

}  // namespace
}  // namespace quarzel
