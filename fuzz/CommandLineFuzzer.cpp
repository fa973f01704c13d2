// quarzel-report's command line on arbitrary arguments (the input split at
// each NUL byte). Whatever is typed: a command or a usage error, never a crash
// or another error; a file name never taken from an option; and what a
// terminal is shown (the messages that echo the arguments, a report line) is
// printable ASCII that gives back exactly the bytes it shows.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/SimulatedMachine.h"
#include "tools/Escaping.h"
#include "tools/Report.h"
#include "tools/ReportTool.h"

namespace {

using namespace quarzel;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "command line: %s\n", what.c_str());
  std::abort();
}

std::vector<std::string> Arguments(const std::string& bytes) {
  std::vector<std::string> arguments;
  size_t start = 0;
  for (size_t nul; (nul = bytes.find('\0', start)) != std::string::npos; start = nul + 1) {
    arguments.push_back(bytes.substr(start, nul - start));
  }
  arguments.push_back(bytes.substr(start));
  return arguments;
}

bool PrintableAscii(const std::string& text) {
  for (const char c : text) {
    if (c != '\n' && (c < 0x20 || c >= 0x7F)) return false;
  }
  return true;
}

// The bytes a terminal line stands for: \xNN back to its byte.
std::string Unescaped(const std::string& shown) {
  std::string bytes;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == '\\') {
      if (i + 3 >= shown.size() || shown[i + 1] != 'x') {
        Fail("a backslash that begins no escape: " + shown);
      }
      bytes += static_cast<char>(std::stoi(shown.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      bytes += shown[i];
    }
  }
  return bytes;
}

// A command that parsed took no option as a file name: an option followed by
// an argument that begins with a hyphen is an error, unless "--" parts them.
void CheckFileNames(const std::vector<std::string>& arguments) {
  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] != "--record" && arguments[i] != "--replay") continue;
    const std::string& next = arguments[i + 1];
    if (next == "--" && i + 2 < arguments.size()) continue;
    if (next.size() > 1 && next.front() == '-') Fail(arguments[i] + " took an option: " + next);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> arguments = Arguments(bytes);

  const std::string line = bytes.substr(0, 256);
  const std::string shownLine = TerminalLine(line);
  if (!PrintableAscii(shownLine) || shownLine.find('\n') != std::string::npos ||
      Unescaped(shownLine) != line) {
    Fail("a terminal line does not show its bytes exactly: " + shownLine);
  }

  ToolCommand command;
  try {
    command = ParseToolCommand(arguments);
  } catch (const UsageError&) {
    // The tool itself: exit 2, and on a terminal a message of printable
    // ASCII that ends the line it begins.
    SimulatedMachine host;
    std::ostringstream out;
    std::ostringstream err;
    if (RunReportTool(arguments, out, err, host, true, true) != kExitUsage) {
      Fail("a usage error does not exit with 2");
    }
    if (!out.str().empty()) Fail("a usage error printed a report");
    if (!PrintableAscii(err.str())) Fail("a message steers the terminal: " + err.str());
    return 0;
  }
  if ((command.options.recordFile && command.options.recordFile->empty()) ||
      (command.options.replayFile && command.options.replayFile->empty())) {
    Fail("an empty file name was taken");
  }
  CheckFileNames(arguments);
  return 0;
}
