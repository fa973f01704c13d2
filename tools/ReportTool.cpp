/*
 * Runs the command line of quarzel-report from its arguments to an exit status. ParseToolCommand
 * turns the arguments into one ToolCommand or throws UsageError; RunReportTool then prints the
 * help or version, records this machine's processor, or has ReportOutput build a model and render
 * it in the chosen format. Output is gathered whole in a string before anything reaches standard
 * output, so a failure on the way prints no partial report. Messages go to the error stream, where
 * names and typed text are made printable if that stream is a terminal.
 */
#include "tools/ReportTool.h"

#include <charconv>

#include "app/Unit1.h"
#include "platform/CpuidRecording.h"
#include "platform/PrivateFile.h"
#include "platform/ReportFile.h"
#include "tools/CpuidRecorder.h"
#include "tools/DetailsReport.h"
#include "tools/Escaping.h"
#include "tools/JsonReport.h"
#include "tools/PrometheusReport.h"
#include "tools/ReplayMachine.h"
#include "tools/Report.h"
#include "tools/UtcTime.h"

namespace quarzel {

namespace {

constexpr char kProgram[] = "quarzel-report";
// The largest clock --mhz takes. ReplayMachine multiplies it by 1'000'000 in 64 bits, giving at
// most 10^12 Hz. The help text and ParseMegahertz's message spell the same limit out and must
// change with it.
constexpr uint32_t kMaxMegahertz = 1'000'000;

// Printed as it stands by --help. The defaults, limits, option words and exit statuses in it are
// written by hand, so a change in the parser or in RunReportTool needs the same change here.
constexpr char kHelp[] =
    R"(Usage: quarzel-report [--replay FILE [--mhz N]] [--measure=WHEN]
                      [--json | --details | --prometheus]
       quarzel-report --record FILE
       quarzel-report --help | --version

Builds Quarzel's main window without showing it, runs the same start-up and
prints the 27 lines that the window's "Infofile" button writes to info.txt,
byte for byte, each line ended by CR LF. Needs no display.

Without --replay the processor is this machine's and is measured as the
program measures it: expect 4 to 10 seconds of busy waiting (but see
--measure).

Options:
  --replay FILE  Take the processor from FILE, a recording with one line
                 "CPUID LLLLLLLL: EAX-EBX-ECX-EDX" per leaf (hexadecimal;
                 blanks or a tab may stand for the colon; "[SL NN]" after
                 the registers gives the subleaf in hexadecimal, 0 without
                 it; other bracketed text is a note; blank lines and lines
                 beginning with # allowed; the first answer of a leaf and
                 subleaf listed twice wins), as --record writes it. Each
                 logical processor may have its own section, headed
                 "------[ CPUID Registers / Logical CPU #N ]------",
                 "------[ Logical CPU #N ]------", "CPU#N AffMask: 0xMASK"
                 or "CPUID Registers (CPU #N):" (from 1, "CPU #N Virtual"
                 too); lines before the first header, and a file without
                 headers, are processor 0's. The program runs on the first
                 processor. A file without CPUID lines, an empty one too,
                 is a processor without CPUID. FILE must be a regular file
                 (or a link to one): it is looked at before it is opened,
                 so a device or a pipe is refused without ever being
                 opened. A line of more than 4096 bytes (its line end not
                 counted) is refused at once, and so is the line of an
                 answer past 4096 leaves and subleaves of one processor,
                 262144 answers in all, or 4096 processors. The processor's
                 clocks are virtual: nothing waits. The operating system
                 (version, memory, names) stays this machine's; the
                 registry's processor key holds the recorded vendor id and
                 the --mhz figure.
  --mhz N        With --replay: the recorded processor's clock in whole MHz,
                 1 to 1000000 (default 1000).
  --measure=WHEN always (the default): measure the clock as the program
                 does. cached: take this boot's measurement, made by an
                 earlier run with cached, when there is one for this
                 processor and this version of the program; else measure
                 and keep it for the next run, in /run/quarzel/ for root,
                 else in $XDG_RUNTIME_DIR/quarzel/ (none without
                 XDG_RUNTIME_DIR: then every run measures); on Windows in
                 Quarzel in the local application data. A kept measurement
                 is used only when it is a regular file of the user's own,
                 whole and of this boot; anything else is measured again.
                 never: measure nothing; every clock figure is "not
                 measured" (null in JSON). With --replay the clock is
                 virtual and nothing is kept; never still leaves it out.
  --json         Print one JSON object of format 3 instead: "format"
                 ("quarzel-report/3"), "program" (name, version),
                 "processor" (the window's facts as values: vendor_id,
                 vendor, name, family, model, stepping, codename,
                 stepping_name, clock_mhz, features (mmx, mmx_ext, sse,
                 sse2, amd_3dnow, amd_3dnow_ext, serial_number, acpi),
                 caches (l1_code_kb, l1_data_kb, l1_total_kb, l2_kb,
                 l1_speed_mhz, l2_speed_mhz), serial_number, signature),
                 "system" (os name and build, memory_total_mb,
                 memory_free_mb), "beyond" (facts the window does not show:
                 brand_string; family, model and stepping with the extended
                 fields; hypervisor_vendor_id; features, every feature bit
                 by the name Linux gives it in /proc/cpuinfo; x86_64_level,
                 "x86-64-v1" to "x86-64-v4"; microarchitecture and codename
                 of the first processor; packages, cores,
                 logical_processors; logical_processors_read, fewer than
                 logical_processors where the program may not run on
                 every processor; core_types, one entry per kind of core
                 with its kind, microarchitecture, cores,
                 logical_processors and caches; caches, each with level,
                 type, size_kb, ways, line_bytes, sets, shared_by and
                 instances; tsc_mhz, the time-stamp counter's rate as the
                 processor states it), "clock" (its "source": "measured",
                 "cached" or "not measured", and "measured_at", the UTC
                 time of its measurement), then, as format 1, "controls" (the
                 name, caption and enabled state of every value control)
                 and "report" (the report lines). null where there is no
                 value. Bytes outside printable ASCII are written as \b \f
                 \n \r \t or \u00XX. Its JSON Schema is
                 quarzel-report.schema.json, format 2's
                 quarzel-report-2.schema.json, installed in
                 /usr/share/quarzel/ (on Windows beside the program).
  --details      Print the facts of "beyond" as text to read instead: one
                 fact a line, the caches as a table, the features wrapped;
                 "unknown" where --json has null (the clock "not
                 measured" with --measure=never).
  --prometheus   Print the report in Prometheus' text format instead, for
                 node_exporter's textfile collector:
                 quarzel_processor_info (labels vendor_id, brand,
                 microarchitecture, codename, x86_64_level, each where
                 known; always 1), quarzel_processor_clock_hertz,
                 quarzel_processor_tsc_hertz, quarzel_processor_packages,
                 quarzel_processor_cores,
                 quarzel_processor_logical_processors,
                 quarzel_processor_cache_size_bytes (labels core_type,
                 level, type), quarzel_memory_total_bytes,
                 quarzel_memory_free_bytes and quarzel_processor_feature
                 (label flag, one series a feature; always 1).
  --record FILE  Print no report: record this machine's processor to FILE
                 ("-": standard output) in the form --replay reads. Comment
                 lines name the program, the date, the first processor's
                 vendor id and signature and the number of processors.
                 Every logical processor the program may run on gets its
                 own section (those it may not, by its affinity, a cpuset
                 or offline, are counted in the file and on standard
                 error): every standard leaf from 0, the hypervisor's
                 leaves from 40000000 when leaf 1 says there is one, and
                 every extended leaf from 80000000 up to the highest the
                 processor reports, at most 64 of each range; of a leaf
                 with subleaves those it says it has (4 and 8000001D until
                 the cache type is 0, 7 up to its EAX, B, 1F and 80000026
                 until the level type is 0, D for each state component,
                 and so on), at most 64. A cut is noted in the file and on
                 standard error. Leaf 2 holds the answer the program
                 decodes. FILE is replaced whole or not at all, and only
                 when it is a regular file, a link (the link itself is
                 replaced, whatever file it names) or nothing, checked
                 again at the moment of replacing: a folder, a device or a
                 pipe is refused, and so is a read-only file, for root
                 too; - writes to standard output, and so to a pipe or a
                 device. A replaced file keeps its permissions, and its
                 owner and group when root writes it. Takes no other
                 option.
  --             Ends the options: "--record -- -x.txt" names the file
                 -x.txt (so does --record=-x.txt).
  --help         Print this help and exit.
  --version      Print the version and exit.

Exit status: 0 the report was printed (or the recording written); 1 no
report (the file could not be read or is malformed, start-up ended in an
error, the output failed) or no recording (the file could not be written);
2 the command line was wrong. Errors go to standard error; a report is
printed whole or not at all. On a terminal, every byte outside printable
ASCII, and a backslash, of a report line or of a name in a message is shown
as \xNN; a file or a pipe gets the bytes.
)";

// "--name value" or "--name=value": the value, taking the next argument when needed.
std::string OptionValue(const std::vector<std::string>& arguments, size_t& index,
                        const std::string& name) {
  const std::string& argument = arguments[index];
  // The caller has already matched the argument with IsOption, so a longer one has "=" right after
  // the name. "--mhz=2400" with the 5 letters of "--mhz" is cut at 6, giving "2400". "--mhz="
  // gives an empty value, which is left to the caller to refuse.
  if (argument.size() > name.size()) return argument.substr(name.size() + 1);
  if (index + 1 >= arguments.size()) throw UsageError("option " + name + " needs a value");
  // Moves the caller's index onto the value, so that the parser's loop does not read it again as
  // an argument.
  return arguments[++index];
}

// The file name of --replay or --record: "--name FILE", "--name=FILE", or
// "--name -- FILE" for a file whose name begins with a hyphen. An option
// where the file name should be is a mistake: "--record --json" would
// otherwise write a file called --json.
std::string FileNameValue(const std::vector<std::string>& arguments, size_t& index,
                          const std::string& name) {
  // Tells "--record -x" from "--record=-x": only a name given as its own argument can be mistaken
  // for an option.
  const bool separate = arguments[index] == name;
  // Needs an argument after the "--" too. For "--record -- -x.txt" the index moves from 0 to 2. A
  // final "--record --" falls through, and "--" is then refused below as an option.
  if (separate && index + 2 < arguments.size() && arguments[index + 1] == "--") {
    index += 2;
    return arguments[index];
  }
  const std::string value = OptionValue(arguments, index, name);
  // A single "-" passes, since --record takes it as standard output. After "=" a leading hyphen is
  // allowed, as the name cannot be read as an option there.
  if (separate && value.size() > 1 && value.starts_with("-")) {
    throw UsageError("option " + name + " needs a file name, not the option '" + value +
                     "' (a file of that name: " + name + " -- " + value + ")");
  }
  return value;
}

// The words are matched exactly, capitals included: "Cached" is refused, and so is the empty value
// of "--measure=".
Measure ParseMeasure(const std::string& text) {
  constexpr std::pair<const char*, Measure> kWords[] = {
      {"always", Measure::Always}, {"cached", Measure::Cached}, {"never", Measure::Never}};
  for (const auto& [word, measure] : kWords) {
    if (text == word) return measure;
  }
  throw UsageError("--measure takes always, cached or never, not '" + text + "'");
}

uint32_t ParseMegahertz(const std::string& text) {
  uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be digits. from_chars skips no blanks and takes no sign for an unsigned
  // value; "24x" stops before the end, 4294967296 overflows 32 bits, and 0 is below the range. All
  // of them are refused.
  if (text.empty() || error != std::errc() || stop != end || value < 1 || value > kMaxMegahertz) {
    throw UsageError("--mhz needs a whole number of MHz from 1 to 1000000, not '" + text + "'");
  }
  return value;
}

// The form of the report an option asks for; null for another option.
const ReportFormat* FormatOption(const std::string& argument) {
  // Static because the function returns a pointer into this table, which must stay valid after the
  // call.
  static const std::pair<const char*, ReportFormat> kFormats[] = {
      {"--json", ReportFormat::Json},
      {"--details", ReportFormat::Details},
      {"--prometheus", ReportFormat::Prometheus},
  };
  // Bound by reference, so that the address returned is that of the table's entry and not of a
  // copy that ends with the loop.
  for (const auto& [name, format] : kFormats) {
    if (argument == name) return &format;
  }
  return nullptr;
}

// The "=" is part of the comparison, so "--mhz=5" matches "--mhz" but "--mhzz" does not. Format
// options do not come this way: they take no value, and "--json=x" ends as an unknown option.
bool IsOption(const std::string& argument, const std::string& name) {
  return argument == name || argument.starts_with(name + "=");
}

// The report in the format asked for. Throws on every failure.
std::string ReportOutput(const ReportOptions& options, Machine& host, bool outIsTerminal) {
  ReportModel model;
  if (options.replayFile) {
    // A recorded processor's clocks are virtual already: nothing to keep.
    const CpuidRecording recording = ReadCpuidRecording(*options.replayFile);
    // The recording stands in for the processor only; `host` still answers for the operating
    // system and must outlive this machine.
    ReplayMachine machine(recording, options.megahertz, host);
    // A recording without CPUID becomes an empty list of answers, for which BuildReport leaves the
    // decoded facts unset. Nothing is skipped, as every recorded processor has its answers here.
    // "cached" has no effect of its own in a replay: it counts as measured.
    model = BuildReport(
        machine, recording.value_or(MachineAnswers{}), 0,
        options.measure == Measure::Never ? ClockShown::NotMeasured : ClockShown::Measured);
  } else {
    model = HostReport(host, options.measure, RuntimeFolder());
  }
  std::vector<std::string> lines;
  // JSON and Prometheus text return at once, before the escaping for terminals, which would change
  // their bytes. The two line-based forms go on below.
  switch (options.format) {
    case ReportFormat::Json:
      return ReportJson(model);  // plain ASCII already
    case ReportFormat::Prometheus:
      return ReportPrometheus(model);  // UTF-8, every label value escaped
    case ReportFormat::Details:
      lines = ReportDetails(model);
      break;
    case ReportFormat::Text:
      // The model is not used again after the switch, so its lines can be moved out.
      lines = std::move(model.lines);
      break;
  }
  if (outIsTerminal) {
    // Escaped line by line before the lines are joined; done on the joined text, the line ends
    // would be escaped too.
    for (std::string& line : lines) line = TerminalLine(line);
  }
  // The line ends differ by form: ReportText puts them on the info file's lines, while the details
  // get a single line feed each.
  if (options.format == ReportFormat::Text) return ReportText(lines);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// "2026-12-16 08:30:12 UTC"
std::string RecordingDate() { return UtcText(UtcNow(), "%04d-%02d-%02d %02d:%02d:%02d UTC"); }

// The recording of `host`'s processor; every cut is also told on `err`.
std::string RecordingOutput(Machine& host, std::ostream& err) {
  const CpuidRecord record = RecordCpuid(host);
  // Told before the recording is written anywhere, so the notes appear even if writing the file
  // fails afterwards.
  for (const std::string& note : record.notes) err << kProgram << ": " << note << "\n";
  return RecordingText(record, RecordingDate());
}

}  // namespace

// Reads the arguments from left to right and throws UsageError at the first mistake. Rules between
// options are checked after the loop, so their order does not matter. --help does not end the
// reading: "--help --bogus" is still an error. A value option given twice keeps the last value, so
// "--mhz 1000 --mhz 2000" gives 2000.
ToolCommand ParseToolCommand(const std::vector<std::string>& arguments) {
  ToolCommand command;
  // These flags remember that an option was given, which the command's values cannot show: an
  // explicit "--mhz 1000" looks the same as the default.
  bool megahertzGiven = false;
  bool formatGiven = false;
  bool measureGiven = false;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded) {
      // The tool takes no plain arguments, so anything after "--" is an error, while a "--" at the
      // very end is accepted. The "--" in "--record -- FILE" never gets here, as FileNameValue
      // consumes it.
      throw UsageError("unexpected argument '" + argument + "'");
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help") {
      command.request = ToolRequest::Help;
    } else if (argument == "--version") {
      // Help wins over version in either order: "--help --version" and "--version --help" both
      // print the help.
      if (command.request != ToolRequest::Help) command.request = ToolRequest::Version;
    } else if (const ReportFormat* format = FormatOption(argument)) {
      // The same form twice is harmless; only two different forms contradict each other.
      if (formatGiven && command.options.format != *format) {
        throw UsageError(
            "--json, --details and --prometheus are three forms of the report: "
            "choose one");
      }
      command.options.format = *format;
      formatGiven = true;
    } else if (IsOption(argument, "--replay")) {
      // May move `i` forward by one or two, past the file name.
      command.options.replayFile = FileNameValue(arguments, i, "--replay");
      // Reached by "--replay=" or by an empty argument after "--replay".
      if (command.options.replayFile->empty()) throw UsageError("--replay needs a file name");
    } else if (IsOption(argument, "--record")) {
      command.options.recordFile = FileNameValue(arguments, i, "--record");
      if (command.options.recordFile->empty()) {
        throw UsageError("--record needs a file name, or - for standard output");
      }
    } else if (IsOption(argument, "--measure")) {
      command.options.measure = ParseMeasure(OptionValue(arguments, i, "--measure"));
      measureGiven = true;
    } else if (IsOption(argument, "--mhz")) {
      command.options.megahertz = ParseMegahertz(OptionValue(arguments, i, "--mhz"));
      megahertzGiven = true;
    } else if (argument.starts_with("-")) {
      // A single "-" ends here too; it has a meaning only as an option's value.
      throw UsageError("unknown option '" + argument + "'");
    } else {
      throw UsageError("unexpected argument '" + argument + "'");
    }
  }
  // Any of these options is refused beside --record, even when it only names its default, as in
  // "--measure=always".
  if (command.options.recordFile &&
      (command.options.replayFile || formatGiven || megahertzGiven || measureGiven)) {
    throw UsageError(
        "--record records this machine's processor: it cannot be combined with "
        "--replay, --json, --details, --prometheus, --mhz or --measure");
  }
  // Refused rather than ignored: this machine's own clock is not set by the option, so a figure
  // given without a recording would have no effect.
  if (megahertzGiven && !command.options.replayFile) {
    throw UsageError("--mhz sets the clock of a recorded processor: it needs --replay");
  }
  return command;
}

// Returns the exit status and leaves ending the process to the caller. Help, version, a report and
// a recording to "-" share the writing at the end; a recording to a file returns earlier and
// prints nothing to `out`.
int RunReportTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                  Machine& host, bool outIsTerminal, bool errIsTerminal) {
  // What the user typed, as a terminal may show it.
  const auto shown = [errIsTerminal](const std::string& text) {
    // Escaped only for a terminal; in a file or a pipe the message keeps the bytes as they were
    // typed.
    return errIsTerminal ? TerminalName(text) : text;
  };
  ToolCommand command;
  try {
    command = ParseToolCommand(arguments);
  } catch (const UsageError& error) {
    // A wrong command line has its own status, and neither the processor nor any file has been
    // touched by then.
    err << kProgram << ": " << shown(error.what()) << "\nTry '" << kProgram
        << " --help' for more information.\n";
    return kExitUsage;
  }

  std::string output;
  switch (command.request) {
    case ToolRequest::Help:
      output = kHelp;
      break;
    case ToolRequest::Version:
      // The product and version macros must be string literals, as they are joined with their
      // neighbours at compile time.
      output = std::string(kProgram) + " (" QUARZEL_PRODUCT ") " QUARZEL_VERSION "\n";
      break;
    case ToolRequest::Report:
      if (const std::optional<std::string>& file = command.options.recordFile) {
        // The recording is complete in memory before the file is touched, so a failure while
        // reading the processor leaves an existing file as it was.
        output = RecordingOutput(host, err);
        // Leaves the switch, not just the condition: the text goes to standard output by the
        // common path below.
        if (*file == "-") break;
        try {
          WriteReportFile(*file, output);
        } catch (const EInOutError& error) {
          // An error that comes with the file already written is told by its own message alone.
          // "nothing recorded" would be untrue then, but the status still says failure.
          if (error.Written()) {
            err << kProgram << ": " << shown(error.what()) << "\n";
            return kExitFailed;
          }
          // Name and reason are put together here so that only the name goes through `shown`. A
          // target that is no regular file also gets the hint to use "-", the way to reach a pipe
          // or a device.
          err << kProgram << ": " << shown(error.Name()) << ": " << error.Words()
              << (error.ErrorCode() == kNotARegularFile ? " (--record - writes to standard output)"
                                                        : "")
              << "\n";
          // Tells the user of a temporary file that could not be removed, by name and reason, as
          // it has to be deleted by hand.
          if (!error.LeftBehind().empty()) {
            err << kProgram << ": its temporary file " << shown(error.LeftBehind())
                << " stays: " << error.LeftBehindWords() << "\n";
          }
          err << kProgram << ": nothing recorded\n";
          return kExitFailed;
        }
        // The recording is in its file, so the writing to standard output below must not run.
        return kExitReported;
      }
      try {
        // Assigned only when the report is complete; an exception leaves `output` empty and
        // returns without printing any of it.
        output = ReportOutput(command.options, host, outIsTerminal);
      } catch (const RecordingError& error) {
        // Handled apart from other errors so that only the file's name is escaped for the terminal
        // and the rest of the message is printed as it is.
        err << kProgram << ": " << shown(error.Name()) << error.Rest() << "\n"
            << kProgram << ": no report\n";
        return kExitFailed;
      } catch (const std::exception& error) {
        err << kProgram << ": " << shown(error.what()) << "\n" << kProgram << ": no report\n";
        return kExitFailed;
      }
      break;
  }
  // Written by length, so a zero byte within the text does not cut the output short.
  out.write(output.data(), static_cast<std::streamsize>(output.size()));
  // Buffered bytes may fail only when they are pushed out, for example on a full disk. Without the
  // flush the test below could pass and the status report a success that did not happen.
  out.flush();
  if (!out) {
    err << kProgram << ": cannot write to standard output\n";
    return kExitFailed;
  }
  return kExitReported;
}

}  // namespace quarzel
