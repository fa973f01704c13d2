/*
 * Turns a started main window into a ReportModel. BuildReport installs a HeadlessMachine around
 * the given machine, creates the window through HiddenProgram, and reads its controls, report
 * lines and shown values. ReadWindowFacts and ReadProcessorFacts then add the identity, asked of
 * the installed machine, and the facts decoded from the CPUID answers, so both must run while that
 * machine is installed. Message boxes are collected rather than shown, and one found after
 * start-up or after the report lines ends the report as a StartupError.
 */
#include "tools/Report.h"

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

// Joins the texts for one error line: boxes "A" and "B" give "A; B", and no boxes give an empty
// string.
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
    // Kept apart from the global so that the destructor can tell whether Form1 still names this
    // window.
    form_ = Form1;
  }
  ~HiddenProgram() {
    // Runs before application_ is destroyed, so the global is cleared first; a Form1 that names
    // another window by then is left alone.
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

// Strips spaces only, not tabs. For "  Intel " the first letter is at 2 and the last at 6, so 5
// characters remain. The result points into the caller's text, which must outlive it.
std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The facts the window shows: its identity by the library's own answers,
// asked again as the report's lines ask them, and the values its clock,
// feature and cache fields were made from.
WindowFacts ReadWindowFacts(const ShownValues& shown) {
  WindowFacts facts;
  facts.vendorId = GetVendorID();
  facts.name = CpuName();
  const std::string fullName = CpuFullName();
  std::string_view full = fullName;
  // What precedes the name is the vendor: "Intel Pentium" with the name "Pentium" leaves "Intel ",
  // trimmed below. A full name that does not end with the name is kept whole as the vendor.
  if (full.ends_with(facts.name)) full.remove_suffix(facts.name.size());
  facts.vendor = Trimmed(full);
  facts.family = CpuFamily();
  facts.model = CpuModel();
  facts.codename = UnlessEmpty(GetCodename());
  facts.steppingName = UnlessEmpty(GetSteppingName());
  facts.clockMhz = shown.clockMhz;
  facts.features = shown.features;
  facts.caches = shown.caches;
  // Asked only when the feature is there; otherwise the serial number stays nullopt.
  if (facts.features.serialNumber) facts.serialNumber = CpuSerialNumber();
  facts.signature = GetSignature();
  return facts;
}

// Joins two sources: the identity comes from the installed machine, the rest from `answers`.
// Without answers only the identity is filled in.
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
  // With 6 processors read and 2 skipped, 6 are reported as read and 8 in all, while packages and
  // cores stay unknown. A count of 0 leaves all four unset.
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
  // Indexed by the number of the topology's own kind, so the order here must follow that
  // enumeration.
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

ReportModel BuildReport(Machine& machine, const MachineAnswers& answers, uint32_t skipped,
                        ClockShown clock) {
  HeadlessMachine headless(machine);
  ScopedMachine installed(headless);
  try {
    HiddenProgram program;
    // Checked before anything is read, as a box during start-up means the values may be
    // incomplete.
    if (!headless.MessageBoxes().empty()) {
      throw StartupError("start-up ended in an error: " + BoxTexts(headless.MessageBoxes()));
    }
    TForm1& form = program.Form();
    // Must precede the reading of captions and report lines, so that both carry the words.
    if (clock == ClockShown::NotMeasured) form.ShowSpeedsAs("not measured");
    ReportModel model;
    for (const ValueControl& value : ValueControls()) {
      const auto* control = dynamic_cast<const TControl*>(form.FindComponent(value.name));
      // Raised for a missing component and for one that is not a TControl; the last handler below
      // turns it into a StartupError.
      if (!control) throw std::logic_error(std::string("the main window has no ") + value.name);
      model.controls.push_back({value.name, control->Caption(), control->Enabled()});
    }
    model.lines = form.ReportLines();
    if (!headless.MessageBoxes().empty()) {
      throw StartupError("the report ended in an error: " + BoxTexts(headless.MessageBoxes()));
    }
    const ShownValues& shown = form.Shown();
    model.window = ReadWindowFacts(shown);
    model.system.osName = shown.osName;
    model.system.osBuild = shown.osBuild;
    model.system.memoryTotalMb = shown.memoryTotalMb;
    model.system.memoryFreeMb = shown.memoryFreeMb;
    MEMORYSTATUSEX memory{};
    // The call requires the structure's size beforehand. If it fails, the byte figures stay
    // nullopt.
    memory.dwLength = sizeof memory;
    if (GlobalMemoryStatusEx(&memory)) {
      model.system.memoryTotalBytes = memory.ullTotalPhys;
      model.system.memoryFreeBytes = memory.ullAvailPhys;
    }
    model.processor = ReadProcessorFacts(answers, skipped);
    // Set after ReadWindowFacts, whose result replaces model.window whole, clock origin included.
    model.window.clock = clock == ClockShown::NotMeasured
                             ? ClockOrigin{ClockOrigin::Kind::NotMeasured, 0}
                             : ClockOrigin{ClockOrigin::Kind::Measured, UtcNow()};
    return model;
  } catch (const StartupError&) {
    // Passed on unchanged, so that the handler below does not put a second prefix before its
    // message.
    throw;
  } catch (const std::exception& error) {
    throw StartupError("start-up ended in an error: " + ErrorBoxText(error.what()));
  }
}

}  // namespace quarzel
