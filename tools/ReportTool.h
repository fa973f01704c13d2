// quarzel-report: the command line around the hidden main window.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Machine.h"
#include "tools/ClockCache.h"

namespace quarzel {

// What the report is printed as: info.txt's lines, or --json, --details or
// --prometheus.
enum class ReportFormat { Text, Json, Details, Prometheus };

struct ReportOptions {
  std::optional<std::string> replayFile;
  uint32_t megahertz = 1000;
  ReportFormat format = ReportFormat::Text;
  Measure measure = Measure::Always;
  // --record: this machine's processor is recorded to the file ("-": standard
  // output) instead of reported.
  std::optional<std::string> recordFile;
};

enum class ToolRequest { Report, Help, Version };

struct ToolCommand {
  ToolRequest request = ToolRequest::Report;
  ReportOptions options;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments after the program name. Throws UsageError.
ToolCommand ParseToolCommand(const std::vector<std::string>& arguments);

// Exit codes.
constexpr int kExitReported = 0;
constexpr int kExitFailed = 1;  // no report: a file, start-up or the output failed
constexpr int kExitUsage = 2;   // the command line was wrong

// Runs the tool: the report (or help, or version, or a recording) on `out`,
// errors on `err`; returns the exit code. `host` is the machine measured or
// recorded without --replay and the operating system a recorded processor
// runs on. A report or a recording is written whole or not at all: a report
// byte for byte to a file or a pipe, but with its lines made safe for the
// screen (TerminalLine) when `outIsTerminal`. Every message names the file
// or option as the user gave it, made safe (TerminalName) when
// `errIsTerminal`.
int RunReportTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                  Machine& host, bool outIsTerminal, bool errIsTerminal);

}  // namespace quarzel
