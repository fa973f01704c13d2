// The whole start-up on arbitrary processors: the input chooses the CPUID
// leaves, whether CPUID exists, the flags behaviour of the processors before
// it, the registry's ~MHz value and the clocks (see FuzzedProcessor.h). The
// main window is built hidden as quarzel-report builds it, and what must
// always hold is checked: no error, 27 report lines, no line break inside a
// line but where the processor's own texts put one, the JSON reads back to the
// same controls and lines, the speed and memory captions are cut as the
// window cuts them, and the virtual clocks reach every deadline.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "fuzz/FuzzedProcessor.h"
#include "fuzz/JsonReader.h"
#include "tools/Report.h"

namespace {

using namespace quarzel;
using fuzz::JsonValue;

// Start-up measures for 3 + 1 + 3.5 + 5.5 s at most, each a tick period or
// so longer; a clock read long after that is a wait that does not end.
constexpr uint64_t kDeadlineNs = 60'000'000'000;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "start-up: %s\n", what.c_str());
  std::abort();
}

class DeadlineMachine : public SimulatedMachine {
 public:
  explicit DeadlineMachine(const SimulatedMachine& machine) : SimulatedMachine(machine) {}

  uint32_t TickCount() override { return Checked(SimulatedMachine::TickCount()); }
  int64_t PerformanceCounter() override { return Checked(SimulatedMachine::PerformanceCounter()); }
  uint64_t ReadTimeStampCounter() override {
    return Checked(SimulatedMachine::ReadTimeStampCounter());
  }

 private:
  template <typename T>
  T Checked(T reading) const {
    if (nowNs > kDeadlineNs) Fail("a clock is still read after 60 s of virtual time");
    return reading;
  }
};

// "", or a speed of at most 8 characters and " Mhz"; "N/A" where a rule says so.
void CheckSpeedCaption(const std::string& name, const std::string& caption, bool mayBeNA) {
  if (caption.empty() || (mayBeNA && caption == "N/A")) return;
  const std::string unit = " Mhz";
  if (!caption.ends_with(unit) || caption.size() == unit.size() ||
      caption.size() > 8 + unit.size()) {
    Fail(name + " is not a speed cut to 8 characters: '" + caption + "'");
  }
}

// The label, the megabytes and " mb Ram": below 10000 MB at most 6
// characters, from there the whole number (at most 7 digits for the largest
// figure the seam carries).
void CheckMemoryCaption(const std::string& name, const std::string& caption,
                        const std::string& label) {
  const std::string unit = " mb Ram";
  const size_t size = caption.size() - std::min(caption.size(), label.size() + unit.size());
  const std::string figure = caption.substr(std::min(caption.size(), label.size()), size);
  const bool whole = size >= 5 && size <= 7 &&
                     figure.find_first_not_of("0123456789") == std::string::npos &&
                     std::stol(figure) >= 10000;
  if (!caption.starts_with(label) || !caption.ends_with(unit) || size < 1 ||
      (size > 6 && !whole)) {
    Fail(name + " is not a memory figure: '" + caption + "'");
  }
}

void CheckLines(const std::vector<std::string>& lines) {
  if (lines.size() != 27) Fail("the report has " + std::to_string(lines.size()) + " lines");
  for (size_t i = 0; i < lines.size(); ++i) {
    // Lines 3 to 5 show the vendor id and the names the processor reports,
    // bytes it chose; every other line is made of the program's own texts.
    const bool processorText = i >= 2 && i <= 4;
    if (!processorText && lines[i].find_first_of("\r\n") != std::string::npos) {
      Fail("line " + std::to_string(i + 1) + " holds a line break");
    }
    const std::string shown = TerminalLine(lines[i]);
    if (shown.find_first_of("\r\n\x1b") != std::string::npos) {
      Fail("line " + std::to_string(i + 1) + " would reach a terminal with control bytes");
    }
  }
}

void CheckJson(const WindowReport& report) {
  const std::string document = ReportJson(report);
  const std::optional<JsonValue> json = fuzz::ReadJson(document);
  if (!json || json->kind != JsonValue::Kind::Object) Fail("the JSON does not parse:\n" + document);
  const JsonValue* controls = json->Member("controls");
  const JsonValue* lines = json->Member("report");
  if (!controls || !lines || json->items.size() != 2 ||
      controls->items.size() != report.controls.size() ||
      lines->items.size() != report.lines.size()) {
    Fail("the JSON does not hold the controls and the lines:\n" + document);
  }
  for (size_t i = 0; i < report.controls.size(); ++i) {
    const JsonValue& control = controls->items[i];
    const JsonValue* name = control.Member("name");
    const JsonValue* caption = control.Member("caption");
    const JsonValue* enabled = control.Member("enabled");
    if (!name || !caption || !enabled || name->text != report.controls[i].name ||
        caption->text != report.controls[i].caption || enabled->kind != JsonValue::Kind::Boolean ||
        enabled->boolean != report.controls[i].enabled) {
      Fail("the JSON reads back another control " + report.controls[i].name);
    }
  }
  for (size_t i = 0; i < report.lines.size(); ++i) {
    if (lines->items[i].kind != JsonValue::Kind::String ||
        lines->items[i].text != report.lines[i]) {
      Fail("the JSON reads back another line " + std::to_string(i + 1));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DeadlineMachine machine(fuzz::MachineFor(fuzz::DecodeProcessor(data, size)));
  WindowReport report;
  try {
    report = BuildReport(machine);
  } catch (const std::exception& error) {
    Fail(std::string("no report: ") + error.what());
  }
  CheckLines(report.lines);
  CheckJson(report);
  std::map<std::string, std::string> captions;
  for (const ControlState& control : report.controls) captions[control.name] = control.caption;
  CheckSpeedCaption("Panel8", captions["Panel8"], false);
  CheckSpeedCaption("Label38", captions["Label38"], false);
  CheckSpeedCaption("Label39", captions["Label39"], true);
  CheckMemoryCaption("Panel11", captions["Panel11"], "Total: ");
  CheckMemoryCaption("Panel12", captions["Panel12"], "Free: ");
  return 0;
}
