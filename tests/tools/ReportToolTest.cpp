/*
 * Runs the report tool with a list of arguments on a given Machine and checks its exit code,
 * standard output and standard error together. The tests follow a run from ParseToolCommand
 * through reading or writing a recording to the three outcomes: a report or recording, a usage
 * error, or a failure without a report. TestSystem fixes the operating system's facts so that
 * whole reports and exact figures can be compared; runs without a machine argument check only what
 * the recording decides. Tests that need files of their own build on ToolFiles, which gives them a
 * folder and Write.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "ToolFixture.h"
#include "app/Unit1.h"
#include "platform/Registry.h"
#include "tools/Escaping.h"
#include "tools/Report.h"

namespace quarzel {
namespace {

namespace fs = std::filesystem;

using test::Contents;
using test::RecordingPath;
using test::ReportLinesOf;
using test::RunTool;
using test::ToolRun;

constexpr char kNtKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// The recording as raw text, not parsed, so that a test can cut it or append lines to it before
// writing it to a file.
std::string Katmai() { return test::Contents(RecordingPath("pentium-iii-katmai")); }

// An operating system of our own for the recorded processor, so that the
// whole report is known.
SimulatedMachine TestSystem() {
  SimulatedMachine host;
  // The 2 is the NT platform, where the report's version line is made of the two registry texts
  // below: "Test System Build 6.1.0".
  host.versionFacts = VersionFacts{6, 1, 0, 2, ""};
  host.memoryFacts.totalPhys = uint64_t{64} << 20;
  // 700 KB is 0.68359375 MB, a figure that does not come out even: the JSON test sees it cut to
  // 0.6835, where rounding would give 0.6836.
  host.memoryFacts.availPhys = uint64_t{700} << 10;
  host.SetRegistryValue(HKEY_LOCAL_MACHINE, kNtKey, "ProductName", {REG_SZ, "Test System", 0});
  host.SetRegistryValue(HKEY_LOCAL_MACHINE, kNtKey, "CurrentBuildNumber", {REG_SZ, "6.1.0", 0});
  return host;
}

// --- the command line ------------------------------------------------------

TEST(ReportToolCommandLine, WrongCommandLinesAreRefusedWithoutAReport) {
  // Each message is a part of what must appear on standard error. The clock's cases sit on the
  // edges of 1 to 1000000, and the twenty nines exceed 64 bits, so a number that wrapped round on
  // conversion would be caught. A separate value that looks like an option is refused as a
  // forgotten file name; the = form and a preceding -- are the ways to pass such a name.
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-j"}, "unknown option '-j'"},
      {{"report.txt"}, "unexpected argument 'report.txt'"},
      {{"--replay"}, "option --replay needs a value"},
      {{"--replay="}, "--replay needs a file name"},
      {{"--replay", "x.txt", "--mhz"}, "option --mhz needs a value"},
      {{"--replay", "x.txt", "--mhz", "0"}, "from 1 to 1000000, not '0'"},
      {{"--replay", "x.txt", "--mhz", "1000001"}, "not '1000001'"},
      {{"--replay", "x.txt", "--mhz=733.5"}, "not '733.5'"},
      {{"--replay", "x.txt", "--mhz", "-5"}, "not '-5'"},
      {{"--replay", "x.txt", "--mhz", "99999999999999999999"}, "not '99999999999999999999'"},
      {{"--mhz", "500"}, "it needs --replay"},
      {{"--record"}, "option --record needs a value"},
      {{"--record="}, "--record needs a file name, or - for standard output"},
      {{"--record", "--json"},
       "option --record needs a file name, not the option '--json' (a file of that name: "
       "--record -- --json)"},
      {{"--replay", "--mhz", "500"}, "option --replay needs a file name, not the option '--mhz'"},
      {{"--replay", "--"}, "option --replay needs a file name, not the option '--'"},
      {{"--", "--json"}, "unexpected argument '--json'"},
      {{"--json", "--", "--record", "-"}, "unexpected argument '--record'"},
      {{"--record", "a.txt", "--replay", "b.txt"}, "cannot be combined with --replay"},
      {{"--json", "--record", "-"}, "cannot be combined with --replay, --json, --details, "},
      {{"--prometheus", "--record", "-"}, "cannot be combined with --replay, --json, --details, "},
      {{"--record=-", "--mhz", "500"}, "--prometheus, --mhz or --measure"},
      {{"--record=-", "--measure=never"}, "--prometheus, --mhz or --measure"},
      {{"--json", "--details"}, "three forms of the report: choose one"},
      {{"--prometheus", "--json"}, "three forms of the report: choose one"},
      {{"--measure"}, "option --measure needs a value"},
      {{"--measure=sometimes"}, "--measure takes always, cached or never, not 'sometimes'"},
      {{"--measure", "Never"}, "--measure takes always, cached or never, not 'Never'"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exitCode, kExitUsage) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Try 'quarzel-report --help'"), std::string::npos) << run.err;
  }
}

TEST(ReportToolCommandLine, HelpAndVersion) {
  // Help is given before anything else is done: the replay file named here does not have to exist,
  // and the exit code is that of a successful run.
  const ToolRun help = RunTool({"--replay", "never-read.txt", "--help"});
  EXPECT_EQ(help.exitCode, kExitReported);
  EXPECT_TRUE(
      help.out.starts_with("Usage: quarzel-report [--replay FILE [--mhz N]] [--measure=WHEN]\n"
                           "                      [--json | --details | --prometheus]\n"));
  EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
  EXPECT_NE(help.out.find("\n       quarzel-report --record FILE\n"), std::string::npos);
  EXPECT_EQ(help.err, "");

  const ToolRun version = RunTool({"--version"});
  EXPECT_EQ(version.exitCode, kExitReported);
  EXPECT_EQ(version.out, "quarzel-report (Quarzel) " QUARZEL_VERSION "\n");
}

TEST(ReportToolCommandLine, OptionsTakeTheirValueInEitherForm) {
  // The same options in both forms and in a different order must parse to the same command.
  const ToolCommand separate = ParseToolCommand({"--json", "--replay", "a.txt", "--mhz", "733"});
  const ToolCommand joined = ParseToolCommand({"--replay=a.txt", "--mhz=733", "--json"});
  for (const ToolCommand& command : {separate, joined}) {
    EXPECT_EQ(command.request, ToolRequest::Report);
    EXPECT_EQ(command.options.replayFile, "a.txt");
    EXPECT_EQ(command.options.megahertz, 733u);
    EXPECT_EQ(command.options.format, ReportFormat::Json);
  }
  // Without --mhz a replay runs at 1000 MHz.
  EXPECT_EQ(ParseToolCommand({"--replay", "a.txt"}).options.megahertz, 1000u);
  EXPECT_EQ(ParseToolCommand({}).options.measure, Measure::Always);
  EXPECT_EQ(ParseToolCommand({"--measure", "cached"}).options.measure, Measure::Cached);
  // When an option is repeated, its last value counts.
  EXPECT_EQ(ParseToolCommand({"--measure=never", "--measure=always"}).options.measure,
            Measure::Always);
  EXPECT_EQ(ParseToolCommand({"--record", "-"}).options.recordFile, "-");
  EXPECT_EQ(ParseToolCommand({"--record=a.txt"}).options.recordFile, "a.txt");
  // A file whose name begins with a hyphen.
  EXPECT_EQ(ParseToolCommand({"--record", "--", "--json"}).options.recordFile, "--json");
  EXPECT_EQ(ParseToolCommand({"--record=--json"}).options.recordFile, "--json");
  // The first -- belongs to --replay and makes the next argument a name, whatever it begins with.
  // The last one ends the options with nothing after it, which is no error.
  EXPECT_EQ(ParseToolCommand({"--replay", "--", "-x.txt", "--"}).options.replayFile, "-x.txt");
  EXPECT_EQ(ParseToolCommand({"--replay", "--", "-x.txt", "--"}).options.format,
            ReportFormat::Text);
}

// On a terminal a name or an option the user typed is echoed with every byte
// outside printable ASCII, and a backslash, shown as \xNN; a file or a pipe
// gets it as it is.
TEST(ReportToolCommandLine, EchoedNamesCannotSteerATerminal) {
  // ESC ] 0 ; text BEL is the sequence that sets a terminal's window title, so it would take
  // effect if it were echoed raw.
  const std::string title = "\x1b]0;X\x07";
  const struct {
    std::vector<std::string> arguments;
    const char* shown;  // in the message on a terminal
  } cases[] = {
      {{"--replay", title + ".txt"}, R"(\x1B]0;X\x07.txt: )"},
      {{"--bogus" + title}, R"(unknown option '--bogus\x1B]0;X\x07')"},
      // The text "\x1B" and the byte differ.
      {{"--record", "/missing/\\x1B" + title + "\xe9.txt"},
       R"(/missing/\x5Cx1B\x1B]0;X\x07\xE9.txt: )"},
  };
  for (const auto& c : cases) {
    // The two flags tell whether standard output and standard error are terminals; here only
    // standard error is, which is where the messages go.
    const ToolRun shown = RunTool(c.arguments, TheHostMachine(), false, true);
    EXPECT_NE(shown.err.find(c.shown), std::string::npos) << shown.err;
    // Finding the escaped form is not enough: the raw ESC must not appear anywhere else in the
    // message either.
    EXPECT_EQ(shown.err.find('\x1b'), std::string::npos) << shown.err;
    const ToolRun piped = RunTool(c.arguments);
    EXPECT_NE(piped.err.find(title), std::string::npos) << piped.err;
    // How a name is shown must not change the outcome.
    EXPECT_EQ(piped.exitCode, shown.exitCode);
  }
}

// --- bad input files --------------------------------------------------------

class ReportToolInput : public test::ToolFiles {};

TEST_F(ReportToolInput, BadFilesGiveAnErrorNamingThemAndNoReport) {
  // A fixed seed gives the same noise on each run, since the standard fixes the sequence mt19937
  // produces.
  std::mt19937 noise(7);
  std::string megabytes(4 << 20, '\0');
  for (char& c : megabytes) c = static_cast<char>(noise());
  std::filesystem::create_directory(dir_ / "folder.txt");
  const std::string katmai = Katmai();
  // Three registers where a line needs four.
  const std::string missingFields = "CPUID 00000000: 00000001-68747541-444D4163\n";
  const std::string badDigits = katmai.substr(0, katmai.find('\n') + 1) +
                                "CPUID 00000001: 00000673-0000000G-00000000-0387F9FF\n";

  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {(dir_ / "missing.txt").string(), "missing.txt: " + test::NoSuchFileWords()},
      {(dir_ / "folder.txt").string(), "folder.txt: not a regular file"},
      {Write("fields.txt", missingFields), "fields.txt:1: not a line of the form"},
      {Write("digits.txt", badDigits), "digits.txt:2: not a line of the form"},
      {Write("noise.bin", megabytes), "noise.bin:1: not a line of the form"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool({"--replay", c.path});
    EXPECT_EQ(run.exitCode, kExitFailed) << c.path;
    EXPECT_EQ(run.out, "") << c.path;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("no report"), std::string::npos) << run.err;
    // A message, not the file's content.
    EXPECT_LT(run.err.size(), 400u) << c.path;
  }
}

// A recording without CPUID lines is a processor without CPUID, a 486: the
// library's neutral values throughout, and no rule of the cache panel.
TEST_F(ReportToolInput, AnEmptyFileIsAProcessorWithoutCpuid) {
  SimulatedMachine host = TestSystem();
  // Lines of nothing but spaces or a carriage return count as empty, so both contents mean a
  // recording without any answer.
  for (const char* content : {"", "\n\n  \r\n"}) {
    const ToolRun run = RunTool({"--replay", Write("empty.txt", content)}, host);
    ASSERT_EQ(run.exitCode, kExitReported) << run.err;
    // The class comes from the processor type that the replay reports for a machine without CPUID,
    // a 486. The speed stays empty although the replay has its default clock of 1000 MHz.
    const std::vector<std::string> expected = {"Quarzel build55",
                                               "--------------------",
                                               "Vendor: Unknown",
                                               "Processor: 486 class",
                                               "cpuname2: Unknown 486 class",
                                               "Family: 0",
                                               "Model: 0",
                                               "Stepping: ",
                                               "Codename: ",
                                               "Processor speed: ",
                                               "AMD3dnow: No",
                                               "AMD3dnowExtended:No",
                                               "MMX: No",
                                               "MMXextended: No",
                                               "SSE:No",
                                               "SSE2: No",
                                               "Serial nr: No",
                                               "L1 code cache size : ",
                                               "L1 data cache size : ",
                                               "L1 total cache size : ",
                                               "L2 cache size   : ",
                                               "L1 cache speed : ",
                                               "L2 cache speed : ",
                                               "Extra Info:",
                                               "Cpu signature0",
                                               "Processor serial nr.:",
                                               "Windows version: Test System Build 6.1.0"};
    EXPECT_EQ(ReportLinesOf(run.out), expected);
  }
}

// A recording keeps the first answer it saw for a leaf; so does the replay.
TEST_F(ReportToolInput, TheFirstAnswerOfALeafListedTwiceWins) {
  // The added line answers leaf 1 again, with model 8 and stepping 1 where the recording has model
  // 7 and stepping 3.
  const std::string path =
      Write("twice.txt", Katmai() + "CPUID 00000001: 00000681-00000000-00000000-0387F9FF\n");
  const ToolRun run = RunTool({"--replay", path});
  ASSERT_EQ(run.exitCode, kExitReported) << run.err;
  const std::vector<std::string> lines = ReportLinesOf(run.out);
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[6], "Model: 7");
  // The signature is leaf 1 EAX in decimal, with no space before it: 0x673 is 6 * 256 + 7 * 16 + 3
  // = 1651. The second answer, 0x681, would give 1665.
  EXPECT_EQ(lines[24], "Cpu signature1651");
}

// The vendor id is 12 bytes whatever they are; the text report writes them as
// they are, NUL included.
TEST_F(ReportToolInput, AVendorIdWithANulByteIsWrittenAsItIs) {
  // The fields are EAX, EBX, ECX and EDX, but the id reads EBX, EDX, ECX, lowest byte first:
  // 756E0047 is "G", NUL, "nu", then 49656E69 is "ineI" and 6C65746E is "ntel".
  const std::string path = Write("vendor-nul.txt",
                                 "CPUID 00000000: 00000001-756E0047-6C65746E-49656E69\n"
                                 "CPUID 00000001: 00000673-00000000-00000000-00800010\n");
  const ToolRun run = RunTool({"--replay", path});
  ASSERT_EQ(run.exitCode, kExitReported) << run.err;
  const std::vector<std::string> lines = ReportLinesOf(run.out);
  ASSERT_EQ(lines.size(), 27u);
  // The length is given because a plain literal would end at the NUL: 8 characters of "Vendor: "
  // and the 12 bytes of the id make 20.
  EXPECT_EQ(lines[2], std::string("Vendor: G\0nuineIntel", 20));
  EXPECT_EQ(lines[3], "Processor: Pentium class");  // the system's processor type: 586

  const ToolRun json = RunTool({"--replay", path, "--json"});
  EXPECT_NE(json.out.find("\"Vendor: G\\u0000nuineIntel\""), std::string::npos) << json.out;
}

// A crafted vendor id of CR, LF and an escape sequence ("AA", CR LF, "BB",
// ESC "[1m", "BB"): a file or a pipe gets the bytes, the report's contract;
// a terminal gets them shown, so the report keeps its 27 lines on screen and
// the terminal takes no orders from a recording.
TEST_F(ReportToolInput, ControlBytesOfAVendorIdAreShownOnlyOnATerminal) {
  // Read in the order EBX, EDX, ECX, lowest byte first, the registers spell "AA" CR LF, then "BB"
  // ESC "[", then "1mBB".
  const std::string path = Write("crafted.txt",
                                 "CPUID 00000000: 00000001-0A0D4141-42426D31-5B1B4242\n"
                                 "CPUID 00000001: 00000673-00000000-00000000-00800010\n");
  SimulatedMachine host = TestSystem();  // the same memory figures every time
  const ToolRun piped = RunTool({"--replay", path}, host);
  ASSERT_EQ(piped.exitCode, kExitReported) << piped.err;
  // The id's own CR LF is the same as a line end, so the vendor line falls into two when the piped
  // output is split.
  EXPECT_NE(piped.out.find("\r\nVendor: AA\r\nBB\x1b[1mBB\r\n"), std::string::npos);

  // Here standard output is the terminal, as the report itself is what must be shown escaped.
  const ToolRun shown = RunTool({"--replay", path}, host, true);
  ASSERT_EQ(shown.exitCode, kExitReported) << shown.err;
  const std::vector<std::string> lines = ReportLinesOf(shown.out);
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[2], R"(Vendor: AA\x0D\x0ABB\x1B[1mBB)");
  // Every other line is as a pipe gets it.
  std::vector<std::string> pipedLines = ReportLinesOf(piped.out);
  // Indices 2 and 3 are the two halves of the piped vendor line. Without them 26 lines remain, as
  // many as the terminal's report has without its single vendor line.
  pipedLines.erase(pipedLines.begin() + 2, pipedLines.begin() + 4);
  std::vector<std::string> otherLines = lines;
  otherLines.erase(otherLines.begin() + 2);
  EXPECT_EQ(otherLines, pipedLines);

  // The JSON form is plain ASCII already, terminal or not (but for when each
  // run measured, which may be a second apart).
  const auto withoutTime = [](std::string json) {
    // Cuts from the field's name up to the closing brace of its object, which stays; a text
    // without the field is returned unchanged.
    const size_t at = json.find("\"measured_at\": ");
    if (at != std::string::npos) json.erase(at, json.find('}', at) - at);
    return json;
  };
  EXPECT_EQ(withoutTime(RunTool({"--replay", path, "--json"}, host, true).out),
            withoutTime(RunTool({"--replay", path, "--json"}, host).out));
}

// --- the recorded processor on its operating system ----------------------

TEST_F(ReportToolInput, TheClockAndTheSeparatorReachEverySpeed) {
  SimulatedMachine host = TestSystem();
  // A comma here must turn up in the clock and in both cache speeds, which shows that none of them
  // is written with a fixed point.
  host.decimalSeparator = ',';
  const ToolRun run =
      RunTool({"--replay", RecordingPath("pentium-iii-katmai"), "--mhz", "500"}, host);
  ASSERT_EQ(run.exitCode, kExitReported) << run.err;
  const std::vector<std::string> lines = ReportLinesOf(run.out);
  ASSERT_EQ(lines.size(), 27u);
  // 3 s of the performance counter; then 3.5 s of the tick count, one
  // millisecond short, read as a 32-bit float (499.85714...), and its half.
  EXPECT_EQ(lines[9], "Processor speed: 500,000 Mhz");
  EXPECT_EQ(lines[21], "L1 cache speed : 499,8571 Mhz");
  // Half of 499.85714 is 249.92857; the four decimals are cut, not rounded, or the last digit
  // would be a 6.
  EXPECT_EQ(lines[22], "L2 cache speed : 249,9285 Mhz");
  EXPECT_EQ(lines[26], "Windows version: Test System Build 6.1.0");
}

TEST_F(ReportToolInput, AnErrorBoxAtStartUpMeansNoReport) {
  SimulatedMachine host = TestSystem();
  // Replaces the text that TestSystem stored by a number, so that reading the product name fails
  // while the window starts up. The tool must turn the resulting error box into a message on
  // standard error.
  host.SetRegistryValue(HKEY_LOCAL_MACHINE, kNtKey, "ProductName", {REG_DWORD, "", 7});
  const ToolRun run = RunTool({"--replay", RecordingPath("pentium-iii-katmai")}, host);
  EXPECT_EQ(run.exitCode, kExitFailed);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("start-up ended in an error: Registry value 'ProductName' is not a text"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(host.messageBoxes.empty());  // kept by the tool, never shown
}

TEST(ReportToolOutput, AFailingOutputIsAnError) {
  std::ostringstream out;
  // A stream in this state refuses all output. The tool has to look at the stream's state after
  // writing, or a report that went nowhere would count as a success. RunReportTool is called
  // directly because the test needs to pass in its own stream.
  out.setstate(std::ios::badbit);
  std::ostringstream err;
  EXPECT_EQ(RunReportTool({"--replay", RecordingPath("k6-2-chomper")}, out, err, TheHostMachine(),
                          false, false),
            kExitFailed);
  EXPECT_EQ(err.str(), "quarzel-report: cannot write to standard output\n");
}

// --- recording ---------------------------------------------------------------

class ReportToolRecording : public test::ToolFiles {
 protected:
  // The recording without its first line, which holds the time.
  static std::string AfterTheFirstLine(const std::string& text) {
    // In a text without a line end find gives npos, and npos + 1 wraps to 0, so the whole text is
    // returned.
    return text.substr(text.find('\n') + 1);
  }
};

TEST_F(ReportToolRecording, ADashWritesTheRecordingToStandardOutput) {
  // The recorded processor now plays the real one: the tool asks it leaf by leaf. The file name is
  // given with its extension here, while RecordingPath takes it without.
  SimulatedMachine host = test::RecordedProcessor("pentium-iii-katmai.txt");
  const ToolRun run = RunTool({"--record", "-"}, host);
  ASSERT_EQ(run.exitCode, kExitReported) << run.err;
  EXPECT_EQ(run.err, "");
  // The time of recording follows these words, so only the start of the line can be compared.
  EXPECT_TRUE(run.out.starts_with("# quarzel-report (Quarzel) " QUARZEL_VERSION ", recorded "))
      << run.out;
  EXPECT_NE(run.out.find("# vendor id \"GenuineIntel\", signature 00000673\n"), std::string::npos);
  // The fixture's leaves, and leaf 0x80000000, which the fixture lacks and
  // so answers zeros.
  CpuidRecording expected = ReadCpuidRecording(RecordingPath("pentium-iii-katmai"));
  expected->front().answers.emplace(CpuidQuestion{0x80000000}, CpuidAnswer{});
  // Reading the output back shows that it is a valid recording: its lines beginning with # are
  // skipped and the answers come out as they went in.
  std::istringstream in(run.out);
  EXPECT_EQ(ParseCpuidRecording(in, "-"), expected);
}

TEST_F(ReportToolRecording, ACutIsToldOnStandardErrorAndInTheFile) {
  // A leaf 0 that claims more than two thousand million standard leaves, which no recording could
  // hold.
  SimulatedMachine host({{0, test::VendorLeaf(0x7FFFFFFF, "AuthenticAMD")}});
  const ToolRun run = RunTool({"--record", "-"}, host);
  // A recording that was cut is still a success; the note alone tells of the cut.
  ASSERT_EQ(run.exitCode, kExitReported) << run.err;
  const std::string note =
      "only the first 64 standard leaves are recorded: the processor reports leaves up to 7FFFFFFF";
  // The same words go to standard error and, behind a #, into the recording, so that whoever has
  // only the file learns of the cut too.
  EXPECT_EQ(run.err, "quarzel-report: " + note + "\n");
  EXPECT_NE(run.out.find("\n# " + note + "\n"), std::string::npos) << run.out;
}

// The file is made as info.txt is: whole, by a rename over the name.
TEST_F(ReportToolRecording, AFileIsReplacedWholeAndALinkIsNotFollowed) {
  SimulatedMachine host = test::RecordedProcessor("athlon-pluto.txt");
  // Recorded from the same machine first, to serve as the expected content of the file.
  const ToolRun printed = RunTool({"--record", "-"}, host);
  const std::string outside = Write("outside.txt", "not to be touched");
  // Wine makes no symbolic links; there the file is simply made.
  std::error_code noLinks;
  // The error_code overload is used so that a system without symbolic links does not throw; the
  // test then goes on with no link in place.
  fs::create_symlink(outside, dir_ / "recording.txt", noLinks);

  const ToolRun run = RunTool({"--record", (dir_ / "recording.txt").string()}, host);
  ASSERT_EQ(run.exitCode, kExitReported) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // The rename replaces the link itself. Had the tool opened the name for writing, the link would
  // remain and outside.txt would hold the recording.
  EXPECT_FALSE(fs::is_symlink(dir_ / "recording.txt"));
  // The first lines hold the time of two different runs and are left out.
  EXPECT_EQ(AfterTheFirstLine(Contents(dir_ / "recording.txt")), AfterTheFirstLine(printed.out));
  EXPECT_EQ(Contents(outside), "not to be touched");
}

// The system's own words for a missing folder.
#ifdef _WIN32
constexpr const char* kNoSuchFolder = "Path not found.";  // as Wine words it
#else
constexpr const char* kNoSuchFolder = "No such file or directory";
#endif

TEST_F(ReportToolRecording, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
  SimulatedMachine host = test::RecordedProcessor("athlon-pluto.txt");
  // The parent folder does not exist, and the tool must not create it.
  const std::string path = (dir_ / "missing" / "recording.txt").string();
  const ToolRun run = RunTool({"--record", path}, host);
  EXPECT_EQ(run.exitCode, kExitFailed);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "quarzel-report: " + path + ": " + kNoSuchFolder +
                         "\nquarzel-report: nothing recorded\n");

  // A folder in the way: no file beside it either.
  fs::create_directory(dir_ / "folder");
  const ToolRun blocked = RunTool({"--record", (dir_ / "folder").string()}, host);
  EXPECT_EQ(blocked.exitCode, kExitFailed);
  EXPECT_EQ(blocked.err, "quarzel-report: " + (dir_ / "folder").string() +
                             ": not a regular file (--record - writes to standard output)\n"
                             "quarzel-report: nothing recorded\n");
  // Only the folder made above is left, so neither of the two failed attempts put a recording or a
  // temporary file into dir_.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// --- JSON ------------------------------------------------------------------------

TEST(ReportJson, EscapesWhatJsonMustAndEveryByteOutsideAscii) {
  const struct {
    std::string text;
    const char* json;
  } cases[] = {
      {"Pentium III", R"("Pentium III")"},
      {"say \"hi\" \\ there", R"("say \"hi\" \\ there")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("a\0b\x01\x1f", 5), R"("a\u0000b\u0001\u001f")"},
      {"\x7f\x80\xe9\xff", R"("\u007f\u0080\u00e9\u00ff")"},
      {"", R"("")"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json);
}

TEST(ReportTerminal, ShowsEveryByteOutsidePrintableAscii) {
  // Space and ~ are the first and last characters shown as they are. Unlike in JSON, a line end or
  // a tab has no short form here, a quote stays bare and the hex digits are upper case.
  const struct {
    std::string line;
    const char* shown;
  } cases[] = {
      {"Vendor: GenuineIntel", "Vendor: GenuineIntel"},
      {" !~ \\x41 \"", R"( !~ \x5Cx41 ")"},  // a backslash cannot be taken for an escape
      {"AA\r\nBB", R"(AA\x0D\x0ABB)"},
      {"\x1b[2J\x1b]0;title\x07", R"(\x1B[2J\x1B]0;title\x07)"},
      {std::string("\0\t\x1f", 3), R"(\x00\x09\x1F)"},
      {"\x7f\x80\xe9\xff", R"(\x7F\x80\xE9\xFF)"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TerminalLine(c.line), c.shown);
  // A name is shown so too, Windows' folders as well.
  EXPECT_EQ(TerminalName("C:\\dir\\\x1b.txt"), R"(C:\x5Cdir\x5C\x1B.txt)");
}

TEST(ReportJson, HoldsEveryValueControlAndTheReportLines) {
  // The text report is the yardstick: its lines, each escaped by JsonString, must be the JSON's
  // report array.
  const ToolRun text = RunTool({"--replay", RecordingPath("via-samuel-2")});
  const ToolRun json = RunTool({"--replay", RecordingPath("via-samuel-2"), "--json"});
  ASSERT_EQ(json.exitCode, kExitReported) << json.err;
  // Caption and enabled state vary independently: "No" and the empty caption both occur on enabled
  // and on disabled controls, so neither can be derived from the other.
  for (const char* control : {
           R"({"name": "Panel1", "caption": "CentaurHauls", "enabled": true})",
           R"({"name": "Panel4", "caption": "6", "enabled": true})",
           R"({"name": "Label12", "caption": "Yes", "enabled": true})",
           R"({"name": "Label13", "caption": "No", "enabled": false})",
           R"({"name": "Label22", "caption": "No", "enabled": true})",
           R"({"name": "Label44", "caption": "No", "enabled": false})",
           R"({"name": "Label28", "caption": "", "enabled": true})",
           R"({"name": "Label40", "caption": "", "enabled": false})",
           R"({"name": "Label49", "caption": "", "enabled": false})",
       }) {
    EXPECT_NE(json.out.find(control), std::string::npos) << control;
  }
  std::string lines;
  for (const std::string& line : ReportLinesOf(text.out)) {
    // The comma goes in front of each line but the first, so none trails before the closing
    // bracket.
    lines += (lines.empty() ? "\n    " : ",\n    ") + JsonString(line);
  }
  EXPECT_NE(json.out.find("\"report\": [" + lines + "\n  ]\n}\n"), std::string::npos) << json.out;
  EXPECT_TRUE(json.out.starts_with("{\n  \"format\": \"quarzel-report/3\",\n"));
}

TEST(ReportJson, FiguresAreNumbersWithAPointWhateverTheSeparator) {
  SimulatedMachine host = TestSystem();
  host.decimalSeparator = ',';
  const ToolRun json =
      RunTool({"--replay", RecordingPath("pentium-iii-katmai"), "--mhz", "733", "--json"}, host);
  ASSERT_EQ(json.exitCode, kExitReported) << json.err;
  // The caption keeps the window's comma while the figures have a point, since a comma would end a
  // JSON number. The speeds are 733 * 3499 / 3500 = 732.79057 and its half, 366.39528, each cut to
  // four decimals. The free memory is 700 / 1024 MB, cut the same way.
  for (const char* text : {
           R"({"name": "Panel8", "caption": "733,000 Mhz", "enabled": true})",
           R"("clock_mhz": 733.000,)",
           R"("l2_kb": 512,)",
           R"("l1_speed_mhz": 732.7905,)",
           "\"l2_speed_mhz\": 366.3952\n",
           R"("os": {"name": "Test System", "build": "6.1.0"},)",
           R"("memory_total_mb": 64,)",
           R"("memory_free_mb": 0.6835)",
       }) {
    EXPECT_NE(json.out.find(text), std::string::npos) << text << "\n" << json.out;
  }
}

TEST(ReportJson, NullWhereTheWindowShowsNoSingleFigure) {
  // No cache rule knows the Samuel 2; the K6-2's L2 is "External", its
  // speed "N/A".
  const ToolRun samuel = RunTool({"--replay", RecordingPath("via-samuel-2"), "--json"});
  const ToolRun chomper = RunTool({"--replay", RecordingPath("k6-2-chomper"), "--json"});
  ASSERT_EQ(samuel.exitCode, kExitReported) << samuel.err;
  ASSERT_EQ(chomper.exitCode, kExitReported) << chomper.err;
  // Null, not 0 or an empty text, stands for a figure the window does not give, so a reader cannot
  // take it for a measured value.
  EXPECT_NE(samuel.out.find(R"("l1_code_kb": null,)"), std::string::npos) << samuel.out;
  EXPECT_NE(samuel.out.find(R"("codename": null,)"), std::string::npos) << samuel.out;
  EXPECT_NE(chomper.out.find(R"("l2_kb": null,)"), std::string::npos) << chomper.out;
  EXPECT_NE(chomper.out.find(R"("l2_speed_mhz": null)"), std::string::npos) << chomper.out;
}

// Each value control of the window names the JSON field that holds its fact:
// the window and the JSON cannot drift apart.
TEST(ReportJson, HoldsAFieldForEveryFactTheWindowShows) {
  const ToolRun json = RunTool({"--replay", RecordingPath("pentium-iii-katmai"), "--json"});
  ASSERT_EQ(json.exitCode, kExitReported) << json.err;
  // A real parser reads the output here; it throws on anything that is not valid JSON, which fails
  // the test.
  const nlohmann::json document = nlohmann::json::parse(json.out);
  for (const ValueControl& control : ValueControls()) {
    // A control with an empty fact names no JSON field, so there is nothing to look up.
    if (*control.fact == '\0') continue;
    std::string path = "/" + std::string(control.fact);
    // Turns a dotted fact into a JSON pointer: a.b becomes /a/b, the member b of the object a.
    std::replace(path.begin(), path.end(), '.', '/');
    // Only the field's presence is asked for; one that holds null passes.
    EXPECT_TRUE(document.contains(nlohmann::json::json_pointer(path)))
        << control.name << " shows " << control.fact;
  }
}

}  // namespace
}  // namespace quarzel
