// quarzel-report: the main window's report without a display.

#include <iostream>

#include "platform/Host.h"
#include "tools/ReportTool.h"

int main(int argc, char** argv) {
  quarzel::UseBinaryStandardOutput();  // the report's lines end in CR LF as they are
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return quarzel::RunReportTool(arguments, std::cout, std::cerr, quarzel::TheHostMachine(),
                                quarzel::StandardOutputIsTerminal(),
                                quarzel::StandardErrorIsTerminal());
}
