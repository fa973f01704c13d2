// Running quarzel-report in-process, on real files in a directory of its own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "support/Fixtures.h"
#include "tools/ReportTool.h"

namespace quarzel::test {

// The exit code stays -1 until the tool has returned one.
struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// By default the tool reads the real machine and is told that neither stream is a terminal; a test
// passes another Machine to fix the values reported.
inline ToolRun RunTool(const std::vector<std::string>& arguments, Machine& host = TheHostMachine(),
                       bool outIsTerminal = false, bool errIsTerminal = false) {
  std::ostringstream out;
  std::ostringstream err;
  ToolRun run;
  run.exitCode = RunReportTool(arguments, out, err, host, outIsTerminal, errIsTerminal);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// The lines of a report, each of which must end in CR LF.
inline std::vector<std::string> ReportLinesOf(const std::string& report) {
  // "a\r\nb\r\n" gives "a" and "b", and an empty report gives no lines. An unended last line is a
  // non-fatal failure and is left out, so the caller still gets the lines before it.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < report.size()) {
    const size_t end = report.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the report does not end in CR LF";
      break;
    }
    lines.push_back(report.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

inline std::string RecordingPath(const std::string& name) {
  return FixturePath("cpuid/" + name + ".txt");
}

// SetUp makes a new directory for each test and TearDown deletes it with its contents, so no path
// from Write may be used after the test ends.
class ToolFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = NewTemporaryDirectory("quarzel-report-");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& content) {
    const std::filesystem::path path = dir_ / name;
    Put(path, content);
    return path.string();
  }

  std::filesystem::path dir_;
};

}  // namespace quarzel::test
