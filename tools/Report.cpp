#include "tools/Report.h"

#include <charconv>
#include <map>
#include <optional>
#include <set>

#include "app/Unit1.h"
#include "toolkit/Application.h"
#include "tools/HeadlessMachine.h"
#include "tools/UtcTime.h"

namespace quarzel {

namespace {

std::vector<ControlState> ValueControlStates(const TForm1& form) {
  std::vector<ControlState> states;
  for (const ValueControl& value : ValueControls()) {
    const auto* control = dynamic_cast<const TControl*>(form.FindComponent(value.name));
    if (!control) throw std::logic_error(std::string("the main window has no ") + value.name);
    states.push_back({value.name, control->Caption(), control->Enabled(), value.fact});
  }
  return states;
}

std::string BoxTexts(const std::vector<ShownMessageBox>& boxes) {
  std::string text;
  for (const ShownMessageBox& box : boxes) {
    if (!text.empty()) text += "; ";
    text += box.text;
  }
  return text;
}

// The application and its main window for the length of one report; the
// window is never shown, as no renderer is installed.
class HiddenProgram {
 public:
  HiddenProgram() : application_(nullptr) {
    application_.SetTitle("Quarzel");
    application_.CreateForm(Form1);
    form_ = Form1;
  }
  ~HiddenProgram() {
    if (Form1 == form_) Form1 = nullptr;
  }
  TForm1& Form() { return *form_; }

 private:
  TApplication application_;
  TForm1* form_ = nullptr;
};

// --- format 2 ----------------------------------------------------------------

constexpr char kFormat[] = "quarzel-report/2";

// The report lines format 2 reads besides the captions (0-based), and what
// comes before their value.
constexpr size_t kFullNameLine = 4;
constexpr char kFullNamePrefix[] = "cpuname2: ";
constexpr size_t kSignatureLine = 24;
constexpr char kSignaturePrefix[] = "Cpu signature";

// A JSON value, already written.
using Json = std::string;
constexpr char kNull[] = "null";

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A figure as the window writes it ("2096.898", "1.5E20", with the user's
// decimal separator) as a JSON number with the same digits; null when it is
// not one.
Json Number(std::string_view figure, char separator) {
  std::string text(Trimmed(figure));
  if (separator != '.' && (separator < '0' || separator > '9')) {
    for (char& c : text) {
      if (c == separator) c = '.';
    }
  }
  // JSON's number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  size_t i = 0;
  const auto digits = [&] {
    const size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < text.size() && text[i] == '-') ++i;
  const size_t whole = i;
  if (digits() == 0 || (text[whole] == '0' && i - whole > 1)) return kNull;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (digits() == 0) return kNull;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return kNull;
  }
  return i == text.size() ? text : kNull;
}

// The figure between `before` and `after` ("  64 kb": "", " kb"); null when
// the caption is not of that form.
Json FigureOf(std::string_view caption, std::string_view before, std::string_view after,
              char separator) {
  const std::string_view text = Trimmed(caption);
  if (!text.starts_with(before) || !text.ends_with(after) ||
      text.size() < before.size() + after.size()) {
    return kNull;
  }
  return Number(text.substr(before.size(), text.size() - before.size() - after.size()), separator);
}

Json Text(std::string_view text) { return JsonString(text); }
Json TextOrNull(std::string_view text) { return text.empty() ? kNull : JsonString(text); }
Json Boolean(bool value) { return value ? "true" : "false"; }

template <typename Integer>
Json IntegerOf(std::string_view text) {
  Integer value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return text.empty() || error != std::errc() || stop != end ? kNull : std::to_string(value);
}

// Members of one object, in order; written on one line, or one a line.
class Object {
 public:
  Object& Add(const char* name, Json value) {
    members_.emplace_back(name, std::move(value));
    return *this;
  }
  Json Inline() const {
    std::string json = "{";
    for (const auto& [name, value] : members_) {
      json += (json.size() > 1 ? ", " : "") + JsonString(name) + ": " + value;
    }
    return json + "}";
  }
  Json Lines(const std::string& indent) const {
    std::string json = "{";
    const char* separator = "\n";
    for (const auto& [name, value] : members_) {
      json += separator + indent + "  " + JsonString(name) + ": " + value;
      separator = ",\n";
    }
    return json + "\n" + indent + "}";
  }

 private:
  std::vector<std::pair<std::string, Json>> members_;
};

// The captions by the fact they show. Each fact format 2 asks for must be one
// the window names, and each the window names must be asked for.
class Facts {
 public:
  explicit Facts(const WindowReport& report) : separator_(report.decimalSeparator) {
    for (const ControlState& control : report.controls) {
      if (!control.fact.empty()) captions_[control.fact] = control.caption;
    }
  }
  const std::string& Caption(const std::string& fact) {
    const auto found = captions_.find(fact);
    if (found == captions_.end()) {
      throw std::logic_error("no control of the main window shows " + fact);
    }
    asked_.insert(fact);
    return found->second;
  }
  Json Kilobytes(const std::string& fact) { return FigureOf(Caption(fact), "", " kb", separator_); }
  Json Megahertz(const std::string& fact) {
    return FigureOf(Caption(fact), "", " Mhz", separator_);
  }
  Json Megabytes(const std::string& fact, std::string_view label) {
    return FigureOf(Caption(fact), label, " mb Ram", separator_);
  }
  // Every fact of the window was asked for.
  void CheckAllAsked() const {
    for (const auto& [fact, caption] : captions_) {
      if (!asked_.contains(fact)) throw std::logic_error("format 2 has no field for " + fact);
    }
  }

 private:
  char separator_;
  std::map<std::string, std::string> captions_;
  std::set<std::string> asked_;
};

const std::string& Line(const WindowReport& report, size_t index, std::string_view prefix) {
  if (index >= report.lines.size() || !report.lines[index].starts_with(prefix)) {
    throw std::logic_error("report line " + std::to_string(index + 1) + " is not '" +
                           std::string(prefix) + "...'");
  }
  return report.lines[index];
}

// "cpuname2: " + the vendor's short name + the name the window shows.
Json VendorName(const WindowReport& report, const std::string& name) {
  std::string_view full = Line(report, kFullNameLine, kFullNamePrefix);
  full.remove_prefix(std::string_view(kFullNamePrefix).size());
  if (full.ends_with(name)) full.remove_suffix(name.size());
  return Text(Trimmed(full));
}

// The operating system line, "<name> Build <build>" on NT, "<platform>
// <version>" before it.
Json OperatingSystem(const std::string& caption) {
  constexpr std::string_view kBuild = " Build ";
  const size_t build = caption.rfind(kBuild);
  Object os;
  if (build == std::string::npos) {
    os.Add("name", Text(caption)).Add("build", kNull);
  } else {
    os.Add("name", Text(std::string_view(caption).substr(0, build)))
        .Add("build", TextOrNull(std::string_view(caption).substr(build + kBuild.size())));
  }
  return os.Inline();
}

Json Processor(const WindowReport& report, Facts& facts) {
  const std::string prefix = "processor.";
  const auto caption = [&](const char* name) -> const std::string& {
    return facts.Caption(prefix + name);
  };
  std::string_view signatureText = Line(report, kSignatureLine, kSignaturePrefix);
  signatureText.remove_prefix(std::string_view(kSignaturePrefix).size());
  const Json signature = IntegerOf<uint32_t>(signatureText);
  const bool hasSignature = signature != kNull && signature != "0";

  Object features;
  for (const char* name :
       {"mmx", "mmx_ext", "sse", "sse2", "amd_3dnow", "amd_3dnow_ext", "serial_number", "acpi"}) {
    features.Add(name, Boolean(facts.Caption(prefix + "features." + name) == "Yes"));
  }
  Object caches;
  for (const char* name : {"l1_code_kb", "l1_data_kb", "l1_total_kb", "l2_kb"}) {
    caches.Add(name, facts.Kilobytes(prefix + "caches." + name));
  }
  for (const char* name : {"l1_speed_mhz", "l2_speed_mhz"}) {
    caches.Add(name, facts.Megahertz(prefix + "caches." + name));
  }
  // The speed field stays empty on a processor no rule knows: the figure
  // start-up measured is the one it would show.
  Json clock = facts.Megahertz(prefix + "clock_mhz");
  if (caption("clock_mhz").empty()) clock = Number(report.speedText, report.decimalSeparator);

  const std::string& name = caption("name");
  Object processor;
  processor.Add("vendor_id", Text(caption("vendor_id")))
      .Add("vendor", VendorName(report, name))
      .Add("name", Text(name))
      .Add("family", IntegerOf<int32_t>(caption("family")))
      .Add("model", IntegerOf<int32_t>(caption("model")))
      .Add("stepping", hasSignature ? std::to_string(std::stoul(signature) & 0xF) : kNull)
      .Add("codename", TextOrNull(caption("codename")))
      .Add("stepping_name", TextOrNull(caption("stepping_name")))
      .Add("clock_mhz", clock)
      .Add("features", features.Lines("    "))
      .Add("caches", caches.Lines("    "))
      .Add("serial_number", TextOrNull(caption("serial_number")))
      .Add("signature", signature);
  return processor.Lines("  ");
}

Json System(Facts& facts) {
  Object system;
  system.Add("os", OperatingSystem(facts.Caption("system.os")))
      .Add("memory_total_mb", facts.Megabytes("system.memory_total_mb", "Total: "))
      .Add("memory_free_mb", facts.Megabytes("system.memory_free_mb", "Free: "));
  return system.Lines("  ");
}

Json Beyond(const BeyondFacts& beyond) {
  const auto integer = [](const std::optional<int32_t>& value) {
    return value ? std::to_string(*value) : Json(kNull);
  };
  const auto text = [](const std::optional<std::string>& value) {
    return value ? JsonString(*value) : Json(kNull);
  };
  Object object;
  object.Add("brand_string", text(beyond.brandString))
      .Add("family", integer(beyond.family))
      .Add("model", integer(beyond.model))
      .Add("hypervisor_vendor_id", text(beyond.hypervisorVendorId));
  return object.Lines("  ");
}

// "measured" and when, "cached" and when, or "not measured".
Json Clock(const ClockOrigin& clock) {
  using Kind = ClockOrigin::Kind;
  Object object;
  object
      .Add("source", Text(clock.kind == Kind::Measured ? "measured"
                          : clock.kind == Kind::Cached ? "cached"
                                                       : "not measured"))
      .Add("measured_at",
           clock.kind == Kind::NotMeasured ? kNull : Text(UtcTimeText(clock.measuredAt)));
  return object.Inline();
}

}  // namespace

WindowReport BuildReport(Machine& machine) {
  HeadlessMachine headless(machine);
  ScopedMachine installed(headless);
  try {
    HiddenProgram program;
    if (!headless.MessageBoxes().empty()) {
      throw StartupError("start-up ended in an error: " + BoxTexts(headless.MessageBoxes()));
    }
    WindowReport report;
    report.controls = ValueControlStates(program.Form());
    report.lines = program.Form().ReportLines();
    if (!headless.MessageBoxes().empty()) {
      throw StartupError("the report ended in an error: " + BoxTexts(headless.MessageBoxes()));
    }
    report.decimalSeparator = headless.DecimalSeparator();
    report.speedText = SpeedText;
    report.beyond = ReadBeyondFacts();
    report.clock.measuredAt = UtcNow();
    return report;
  } catch (const StartupError&) {
    throw;
  } catch (const std::exception& error) {
    throw StartupError("start-up ended in an error: " + ErrorBoxText(error.what()));
  }
}

std::string ReportJson(const WindowReport& report) {
  Facts facts(report);
  Object document;
  document.Add("format", JsonString(kFormat))
      .Add("program", Object()
                          .Add("name", JsonString("quarzel-report"))
                          .Add("version", JsonString(QUARZEL_VERSION))
                          .Inline())
      .Add("processor", Processor(report, facts))
      .Add("system", System(facts))
      .Add("beyond", Beyond(report.beyond))
      .Add("clock", Clock(report.clock));
  facts.CheckAllAsked();

  std::string controls = "[";
  const char* separator = "\n";
  for (const ControlState& control : report.controls) {
    controls += separator;
    controls += "    {\"name\": " + JsonString(control.name) +
                ", \"caption\": " + JsonString(control.caption) +
                ", \"enabled\": " + (control.enabled ? "true" : "false") + "}";
    separator = ",\n";
  }
  document.Add("controls", controls + "\n  ]");
  std::string lines = "[";
  separator = "\n";
  for (const std::string& line : report.lines) {
    lines += separator;
    lines += "    " + JsonString(line);
    separator = ",\n";
  }
  document.Add("report", lines + "\n  ]");
  return document.Lines("") + "\n";
}

}  // namespace quarzel
