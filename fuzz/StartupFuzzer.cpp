// The whole start-up on arbitrary processors: the input chooses the CPUID
// leaves, whether CPUID exists, the flags behaviour of the processors before
// it, the registry's ~MHz value and the clocks (see FuzzedProcessor.h). The
// main window is built hidden as quarzel-report builds it, and what must
// always hold is checked: no error, 27 report lines, no line break inside a
// line but where the processor's own texts put one, the JSON is format 3 with
// its members of the kinds its schema says and reads back to the same
// controls and lines, the speed and memory captions are cut as the
// window cuts them, the report's figures, features and version are the ones
// the captions show, and the virtual clocks reach every deadline.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Unit1.h"
#include "fuzz/FuzzedProcessor.h"
#include "tools/DetailsReport.h"
#include "tools/Escaping.h"
#include "tools/JsonReport.h"
#include "tools/PrometheusReport.h"
#include "tools/Report.h"

namespace {

using namespace quarzel;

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
  if (!caption.starts_with(label) || !caption.ends_with(unit) || size < 1 || (size > 6 && !whole)) {
    Fail(name + " is not a memory figure: '" + caption + "'");
  }
}

// The figure a caption shows between `before` and `after`, read as a person
// would ("  64 kb": 64); nullopt where it shows none ("N/A", "External").
std::optional<Figure> FigureInCaption(std::string_view caption, std::string_view before,
                                      std::string_view after) {
  if (caption.starts_with(before)) caption.remove_prefix(before.size());
  if (caption.ends_with(after)) caption.remove_suffix(after.size());
  return FigureOf(caption, '.');
}

// The report takes its figures, features and version from the values the
// window made its captions of: they must be the ones the captions show.
void CheckShownValues(const ReportModel& report, std::map<std::string, std::string>& captions) {
  const WindowCaches& caches = report.window.caches;
  const struct {
    const char* control;
    const char *before, *after;
    const std::optional<Figure>& figure;
  } figures[] = {
      {"Panel8", "", " Mhz", report.window.clockMhz},
      {"Label28", "", " kb", caches.l1CodeKb},
      {"Label32", "", " kb", caches.l1DataKb},
      {"Label33", "", " kb", caches.l1TotalKb},
      {"Label34", "", " kb", caches.l2Kb},
      {"Label38", "", " Mhz", caches.l1SpeedMhz},
      {"Label39", "", " Mhz", caches.l2SpeedMhz},
      {"Panel11", "Total: ", " mb Ram", report.system.memoryTotalMb},
      {"Panel12", "Free: ", " mb Ram", report.system.memoryFreeMb},
  };
  for (const auto& row : figures) {
    const std::string& caption = captions[row.control];
    // A speed field no rule fills: the clock is the one start-up measured.
    const bool measured = caption.empty() && &row.figure == &report.window.clockMhz;
    const std::optional<Figure> shown =
        measured ? FigureOf(SpeedText, '.') : FigureInCaption(caption, row.before, row.after);
    if (row.figure != shown) {
      Fail(std::string("the report's figure of ") + row.control + " is not its caption's: '" +
           caption + "' shows " + (shown ? shown->digits : "none") + ", the report " +
           (row.figure ? row.figure->digits : "none"));
    }
  }
  const WindowFeatures& features = report.window.features;
  const std::pair<const char*, bool> rows[] = {
      {"Label12", features.amd3dnow},     {"Label13", features.amd3dnowExt},
      {"Label16", features.sse},          {"Label22", features.sse2},
      {"Label21", features.mmx},          {"Label4", features.mmxExt},
      {"Label17", features.serialNumber}, {"Label44", features.acpi},
  };
  for (const auto& [control, yes] : rows) {
    if (captions[control] != (yes ? "Yes" : "No")) {
      Fail(std::string("the report's feature of ") + control + " is not its caption's");
    }
  }
  // "<name>" before NT, "<name> Build <build>" on NT.
  const std::string& os = captions["Panel10"];
  const std::string& name = report.system.osName;
  if (os != name && os != name + " Build " + report.system.osBuild.value_or("")) {
    Fail("the report's OS '" + name + "' is not the caption's '" + os + "'");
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

// The bytes a JSON string stands for: the writer escapes every byte outside
// printable ASCII as \u0000-\u00ff, which the reader hands back as UTF-8.
// nullopt for a value that is not a string or holds a code point above U+00FF.
std::optional<std::string> Bytes(const nlohmann::ordered_json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string& utf8 = value.get_ref<const std::string&>();
  std::string bytes;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      bytes += static_cast<char>(lead);
      continue;
    }
    if ((lead != 0xC2 && lead != 0xC3) || i + 1 == utf8.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(utf8[++i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    bytes += static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
  }
  return bytes;
}

using Json = nlohmann::ordered_json;

// Members of an object: the names in this order, each of the kind `is` says.
template <typename Is>
bool HasMembers(const Json& object, std::initializer_list<const char*> names, Is is) {
  if (!object.is_object() || object.size() != names.size()) return false;
  auto member = object.begin();
  for (const char* name : names) {
    if (member.key() != name || !is(member.value())) return false;
    ++member;
  }
  return true;
}

bool IsText(const Json& value) { return Bytes(value).has_value(); }
bool IsTextOrNull(const Json& value) { return value.is_null() || IsText(value); }
bool IsNumberOrNull(const Json& value) { return value.is_null() || value.is_number(); }
bool IsIntegerOrNull(const Json& value) { return value.is_null() || value.is_number_integer(); }

// Format 2's members and their kinds, as its schema says; and the texts that
// are captions read back as the captions.
void CheckFacts(const Json& json, const ReportModel& report, const std::string& document) {
  std::map<std::string, std::string> captions;
  for (const ControlState& control : report.controls) captions[control.name] = control.caption;
  const auto is = [&](const std::string& member, const char* kind) {
    Fail("format 3's " + member + " is not " + kind + ":\n" + document);
  };
  if (json.value("format", Json()) != "quarzel-report/3") is("format", "quarzel-report/3");
  if (!HasMembers(json["program"], {"name", "version"}, IsText)) is("program", "two texts");
  const Json& processor = json["processor"];
  const auto any = [](const Json&) { return true; };
  if (!HasMembers(
          processor,
          {"vendor_id", "vendor", "name", "family", "model", "stepping", "codename",
           "stepping_name", "clock_mhz", "features", "caches", "serial_number", "signature"},
          any) ||
      !IsText(processor["vendor_id"]) || !IsText(processor["vendor"]) ||
      !IsText(processor["name"]) || !processor["family"].is_number_integer() ||
      !processor["model"].is_number_integer() || !IsIntegerOrNull(processor["stepping"]) ||
      !IsTextOrNull(processor["codename"]) || !IsTextOrNull(processor["stepping_name"]) ||
      !IsNumberOrNull(processor["clock_mhz"]) || !IsTextOrNull(processor["serial_number"]) ||
      !IsIntegerOrNull(processor["signature"])) {
    is("processor", "its members");
  }
  if (!HasMembers(
          processor["features"],
          {"mmx", "mmx_ext", "sse", "sse2", "amd_3dnow", "amd_3dnow_ext", "serial_number", "acpi"},
          [](const Json& value) { return value.is_boolean(); })) {
    is("processor.features", "eight booleans");
  }
  if (!HasMembers(
          processor["caches"],
          {"l1_code_kb", "l1_data_kb", "l1_total_kb", "l2_kb", "l1_speed_mhz", "l2_speed_mhz"},
          IsNumberOrNull)) {
    is("processor.caches", "six figures");
  }
  if (Bytes(processor["vendor_id"]) != captions["Panel1"] ||
      Bytes(processor["name"]) != captions["Panel3"] ||
      processor["family"].dump() != captions["Panel4"] ||
      processor["model"].dump() != captions["Panel5"]) {
    is("processor", "the captions of Panel1, Panel3, Panel4 and Panel5");
  }
  const Json& system = json["system"];
  if (!HasMembers(system, {"os", "memory_total_mb", "memory_free_mb"}, any) ||
      !HasMembers(system["os"], {"name", "build"}, IsTextOrNull) || !IsText(system["os"]["name"]) ||
      !IsNumberOrNull(system["memory_total_mb"]) || !IsNumberOrNull(system["memory_free_mb"])) {
    is("system", "its members");
  }
  const Json& beyond = json["beyond"];
  if (!HasMembers(
          beyond,
          {"brand_string", "family", "model", "hypervisor_vendor_id", "stepping", "features",
           "x86_64_level", "microarchitecture", "codename", "packages", "cores",
           "logical_processors", "logical_processors_read", "core_types", "caches", "tsc_mhz"},
          any) ||
      !IsTextOrNull(beyond["brand_string"]) || !IsIntegerOrNull(beyond["family"]) ||
      !IsIntegerOrNull(beyond["model"]) || !IsTextOrNull(beyond["hypervisor_vendor_id"])) {
    is("beyond", "its members");
  }
  const Json& clock = json["clock"];
  if (!HasMembers(clock, {"source", "measured_at"}, IsTextOrNull) ||
      (clock["source"] == "not measured") != clock["measured_at"].is_null()) {
    is("clock", "a source and, when it was measured, the time");
  }
}

void CheckJson(const ReportModel& report) {
  std::string document;
  try {
    document = ReportJson(report);
  } catch (const std::exception& error) {
    Fail(std::string("no JSON: ") + error.what());
  }
  for (const char c : document) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\n') || byte >= 0x7F) {
      Fail("the JSON is not printable ASCII:\n" + document);
    }
  }
  const Json json = Json::parse(document, nullptr, false);
  if (!json.is_object()) Fail("the JSON does not parse:\n" + document);
  if (!HasMembers(
          json,
          {"format", "program", "processor", "system", "beyond", "clock", "controls", "report"},
          [](const Json&) { return true; })) {
    Fail("the JSON's members are not format 3's, in its order:\n" + document);
  }
  CheckFacts(json, report, document);
  const Json& controls = json["controls"];
  const Json& lines = json["report"];
  if (!controls.is_array() || !lines.is_array() || controls.size() != report.controls.size() ||
      lines.size() != report.lines.size()) {
    Fail("the JSON does not hold the controls and the lines:\n" + document);
  }
  for (size_t i = 0; i < report.controls.size(); ++i) {
    const Json& control = controls[i];
    const ControlState& expected = report.controls[i];
    if (!control.is_object() || control.size() != 3 ||
        Bytes(control.value("name", Json())) != expected.name ||
        Bytes(control.value("caption", Json())) != expected.caption ||
        control.value("enabled", Json()) != Json(expected.enabled)) {
      Fail("the JSON reads back another control " + expected.name);
    }
  }
  for (size_t i = 0; i < report.lines.size(); ++i) {
    if (Bytes(lines[i]) != report.lines[i]) {
      Fail("the JSON reads back another line " + std::to_string(i + 1));
    }
  }
}

// The fuzzed processor's leaves as the decoders of today's facts read them.
MachineAnswers AnswersOf(const fuzz::FuzzedProcessor& processor) {
  if (processor.flagsModel != FlagsModel::CpuidCapable) return {};
  ProcessorAnswers answers;
  for (const auto& [leaf, answer] : processor.leaves) answers.answers[{leaf, 0}] = answer;
  return {answers};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::FuzzedProcessor processor = fuzz::DecodeProcessor(data, size);
  DeadlineMachine machine(fuzz::MachineFor(processor));
  ReportModel report;
  try {
    report = BuildReport(machine, AnswersOf(processor));
  } catch (const std::exception& error) {
    Fail(std::string("no report: ") + error.what());
  }
  CheckLines(report.lines);
  CheckJson(report);
  // The other writers of the same values: no error, no crash.
  ReportDetails(report);
  ReportPrometheus(report);
  std::map<std::string, std::string> captions;
  for (const ControlState& control : report.controls) captions[control.name] = control.caption;
  CheckSpeedCaption("Panel8", captions["Panel8"], false);
  CheckSpeedCaption("Label38", captions["Label38"], false);
  CheckSpeedCaption("Label39", captions["Label39"], true);
  CheckMemoryCaption("Panel11", captions["Panel11"], "Total: ");
  CheckMemoryCaption("Panel12", captions["Panel12"], "Free: ");
  CheckShownValues(report, captions);
  return 0;
}
