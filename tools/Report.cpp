#include "tools/Report.h"

#include <map>

#include "app/Unit1.h"
#include "catalogue/Codenames.h"
#include "platform/WinApi.h"
#include "processor/Facade.h"
#include "processor/Features.h"
#include "processor/Naming.h"
#include "processor/Vendor.h"
#include "profile/Profile.h"
#include "toolkit/Application.h"
#include "tools/CpuidIdentity.h"
#include "tools/HeadlessMachine.h"
#include "tools/UtcTime.h"

namespace quarzel {

namespace {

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

std::optional<std::string> UnlessEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The figures the window formats itself: the cache and speed fields, which
// its rules fill from the library's sizes, a measured clock or a fixed text,
// and the memory fields. They are taken as the window shows them, here and
// nowhere else.
struct ShownFigure {
  const char* control;
  std::string_view before, after;
  std::optional<Figure> WindowFacts::*windowField;
  std::optional<Figure> WindowCaches::*cacheField;
  std::optional<Figure> SystemReport::*systemField;
};

// clang-format off
const ShownFigure kShownFigures[] = {
  {"Panel8",  "",        " Mhz",    &WindowFacts::clockMhz, nullptr,                   nullptr},
  {"Label28", "",        " kb",     nullptr,                &WindowCaches::l1CodeKb,   nullptr},
  {"Label32", "",        " kb",     nullptr,                &WindowCaches::l1DataKb,   nullptr},
  {"Label33", "",        " kb",     nullptr,                &WindowCaches::l1TotalKb,  nullptr},
  {"Label34", "",        " kb",     nullptr,                &WindowCaches::l2Kb,       nullptr},
  {"Label38", "",        " Mhz",    nullptr,                &WindowCaches::l1SpeedMhz, nullptr},
  {"Label39", "",        " Mhz",    nullptr,                &WindowCaches::l2SpeedMhz, nullptr},
  {"Panel11", "Total: ", " mb Ram", nullptr,                nullptr,                   &SystemReport::memoryTotalMb},
  {"Panel12", "Free: ",  " mb Ram", nullptr,                nullptr,                   &SystemReport::memoryFreeMb},
};
// clang-format on

std::optional<Figure> FigureBetween(std::string_view caption, std::string_view before,
                                    std::string_view after, char separator) {
  const std::string_view text = Trimmed(caption);
  if (!text.starts_with(before) || !text.ends_with(after) ||
      text.size() < before.size() + after.size()) {
    return std::nullopt;
  }
  return FigureOf(text.substr(before.size(), text.size() - before.size() - after.size()),
                  separator);
}

void ReadShownFigures(const std::map<std::string, std::string>& captions, char separator,
                      ReportModel& model) {
  for (const ShownFigure& row : kShownFigures) {
    const std::optional<Figure> figure =
        FigureBetween(captions.at(row.control), row.before, row.after, separator);
    if (row.windowField) model.window.*row.windowField = figure;
    if (row.cacheField) model.window.caches.*row.cacheField = figure;
    if (row.systemField) model.system.*row.systemField = figure;
  }
  // The speed field stays empty on a processor no rule knows: the figure
  // start-up measured is the one it would show.
  if (captions.at("Panel8").empty()) model.window.clockMhz = FigureOf(SpeedText, separator);
  // "<name> Build <build>" on NT, "<platform> <version>" before it.
  const std::string& os = captions.at("Panel10");
  constexpr std::string_view kBuild = " Build ";
  const size_t build = os.rfind(kBuild);
  model.system.osName = os.substr(0, build);
  if (build != std::string::npos)
    model.system.osBuild = UnlessEmpty(os.substr(build + kBuild.size()));
}

// The facts the window shows by the library's own answers, asked again as
// the report's lines ask them.
WindowFacts ReadWindowFacts() {
  WindowFacts facts;
  facts.vendorId = GetVendorID();
  facts.name = CpuName();
  const std::string fullName = CpuFullName();
  std::string_view full = fullName;
  if (full.ends_with(facts.name)) full.remove_suffix(facts.name.size());
  facts.vendor = Trimmed(full);
  facts.family = CpuFamily();
  facts.model = CpuModel();
  facts.codename = UnlessEmpty(GetCodename());
  facts.steppingName = UnlessEmpty(GetSteppingName());
  facts.features = {CpuMMX(),   CpuMMXExt(),   CpuSSE(), CpuStdFeature(std_feature::kSSE2),
                    Cpu3DNow(), Cpu3DNowExt(), false,    CpuStdFeature(std_feature::kACPI)};
  // Neither the empty text nor "0" is a serial number.
  const std::string serial = CpuSerialNumber();
  facts.features.serialNumber = serial > "0";
  if (facts.features.serialNumber) facts.serialNumber = serial;
  facts.signature = GetSignature();
  return facts;
}

ProcessorFacts ReadProcessorFacts(const MachineAnswers& answers, uint32_t skipped) {
  const CpuidIdentity identity = ReadCpuidIdentity();
  ProcessorFacts facts;
  facts.brandString = identity.brandString;
  facts.family = identity.family;
  facts.model = identity.model;
  facts.stepping = identity.stepping;
  facts.hypervisorVendorId = identity.hypervisorVendorId;
  if (answers.empty()) return facts;
  const ProcessorProfile profile = DescribeProcessor(answers);
  facts.features = profile.features;
  facts.x86_64Level = profile.x86_64Level;
  facts.microarchitecture = profile.design.microarchitecture;
  facts.codename = profile.design.codename;
  const Topology& topology = profile.topology;
  if (topology.logicalProcessors > 0) {
    facts.logicalProcessorsRead = topology.logicalProcessors;
    // The operating system counts the processors the program may not run
    // on; their cores and packages nothing tells.
    facts.logicalProcessors = topology.logicalProcessors + skipped;
    if (skipped == 0) {
      facts.packages = topology.packages;
      facts.cores = topology.cores;
    }
  }
  constexpr CoreTypeFacts::Kind kKinds[] = {CoreTypeFacts::Kind::General,
                                            CoreTypeFacts::Kind::Performance,
                                            CoreTypeFacts::Kind::Efficiency};
  for (size_t i = 0; i < topology.coreTypes.size(); ++i) {
    const CoreType& type = topology.coreTypes[i];
    facts.coreTypes.push_back({kKinds[static_cast<int>(type.kind)],
                               profile.coreTypeMicroarchitectures[i], type.cores,
                               type.logicalProcessors, type.caches});
  }
  facts.caches = topology.caches;
  facts.tscMhz = profile.tscMhz;
  return facts;
}

}  // namespace

ReportModel BuildReport(Machine& machine, const MachineAnswers& answers, uint32_t skipped) {
  HeadlessMachine headless(machine);
  ScopedMachine installed(headless);
  try {
    HiddenProgram program;
    if (!headless.MessageBoxes().empty()) {
      throw StartupError("start-up ended in an error: " + BoxTexts(headless.MessageBoxes()));
    }
    TForm1& form = program.Form();
    ReportModel model;
    std::map<std::string, std::string> captions;
    for (const ValueControl& value : ValueControls()) {
      const auto* control = dynamic_cast<const TControl*>(form.FindComponent(value.name));
      if (!control) throw std::logic_error(std::string("the main window has no ") + value.name);
      model.controls.push_back({value.name, control->Caption(), control->Enabled()});
      captions[value.name] = control->Caption();
    }
    model.lines = form.ReportLines();
    if (!headless.MessageBoxes().empty()) {
      throw StartupError("the report ended in an error: " + BoxTexts(headless.MessageBoxes()));
    }
    model.window = ReadWindowFacts();
    ReadShownFigures(captions, headless.DecimalSeparator(), model);
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    if (GlobalMemoryStatusEx(&memory)) {
      model.system.memoryTotalBytes = memory.ullTotalPhys;
      model.system.memoryFreeBytes = memory.ullAvailPhys;
    }
    model.processor = ReadProcessorFacts(answers, skipped);
    model.window.clock.measuredAt = UtcNow();
    return model;
  } catch (const StartupError&) {
    throw;
  } catch (const std::exception& error) {
    throw StartupError("start-up ended in an error: " + ErrorBoxText(error.what()));
  }
}

}  // namespace quarzel
