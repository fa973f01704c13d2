#include "components/dd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <iterator>

#include "platform/Machine.h"
#include "platform/Registry.h"

namespace quarzel {

namespace {

constexpr uint16_t kFlagsHighBits = 0xF000;
constexpr uint16_t kNoMatch = 0xFFFF;

constexpr uint32_t kFpuBit = 0x1;
constexpr uint32_t kTimeStampBit = 0x10;
constexpr uint32_t kApicBit = 0x200;

constexpr double kMegahertzPerHertz = 0.000001;

// --- processors before CPUID ----------------------------------------------

// An 8086 or 8088 keeps FLAGS bits 12-15 set whatever is written.
uint16_t Test8086() {
  const uint16_t readBack = CurrentMachine().ProbeFlags16(0);
  return (readBack & kFlagsHighBits) == kFlagsHighBits ? 0 : kNoMatch;
}

// An 80286 in real mode keeps FLAGS bits 12-15 clear whatever is written.
uint16_t Test80286() {
  const uint16_t readBack = CurrentMachine().ProbeFlags16(kFlagsHighBits);
  return (readBack & kFlagsHighBits) == 0 ? 2 : kNoMatch;
}

// An 80386 has no AC flag, so the bit cannot be toggled.
uint16_t Test80386() {
  const FlagsReadings readings = CurrentMachine().ToggleAlignmentCheck();
  return ((readings.before ^ readings.after) & kAlignmentCheckFlag) == 0 ? 3 : kNoMatch;
}

struct PreCpuidRow {
  uint16_t (*test)();
  uint16_t match;
  const char* text;
};

// Every generation also fails the tests for the ones after it (an 8086 has no
// AC flag either), so the oldest match is the one to believe: first match wins.
constexpr PreCpuidRow kPreCpuidRows[] = {
    // test      match  text
    {Test8086, 0, "8086/8088 Processor"},
    {Test80286, 2, "80286 Processor"},
    {Test80386, 3, "80386 Processor"},
};
constexpr const char* kNewestBeforeCpuid = "80486 Processor";

// --- processors with CPUID --------------------------------------------------

struct FamilyName {
  int32_t family;
  const char* text;
};

constexpr FamilyName kFamilyNames[] = {
    // family  name, followed by any " Overdrive" and then the model suffix
    {4, "Intel 486"},
    {5, "Intel Pentium"},
};

struct ModelText {
  int32_t family;
  int32_t model;
  const char* text;
};

constexpr ModelText kModelSuffixes[] = {
    // family model  suffix
    {4, 0, " DX"},
    {4, 1, " DX"},
    {4, 2, " SX"},
    {4, 3, " DX2"},
    {4, 4, " SL"},
    {4, 5, " SX2"},
    {4, 7, " DX2 WriteBack"},
    {4, 8, " DX4"},
    {5, 1, " 60/66 Mhz"},
    {5, 2, " 75-200 Mhz"},
    {5, 3, " (486 - Pentuim)"},
    {5, 4, " MMX 166/200 Mhz"},
    {5, 6, " (75,90,100,120,133)"},
};

// Family 6 names the whole processor by model; " Overdrive" comes after it.
constexpr ModelText kFamily6Names[] = {
    // family model  name
    {6, 1, "Intel Pentium Pro"},
    {6, 3, "Intel Pentium II"},
    {6, 5, "Intel Pentium P6"},
};

constexpr const char* kUnknownType = "Unknown Type";
constexpr const char* kOverdrive = " Overdrive";

template <typename Row, size_t N, typename Match>
const char* FirstMatch(const Row (&rows)[N], Match match, const char* otherwise) {
  const Row* found = std::find_if(std::begin(rows), std::end(rows), match);
  return found == std::end(rows) ? otherwise : found->text;
}

// --- clock -----------------------------------------------------------------

// Rounds to the nearest integer, halves to the even one. `divisor` > 0.
int64_t DivideRoundingHalfToEven(int64_t dividend, int64_t divisor) {
  int64_t quotient = dividend / divisor;
  const int64_t twiceRest = 2 * (dividend % divisor);
  const bool odd = quotient % 2 != 0;
  if (twiceRest > divisor || (twiceRest == divisor && odd)) ++quotient;
  if (twiceRest < -divisor || (twiceRest == -divisor && odd)) --quotient;
  return quotient;
}

// Time-stamp cycles over one second of the tick count. The count starts at a
// tick change so that it does not begin part-way into a tick; the deadline
// still counts from the tick before, so the interval comes out about one tick
// period short, which the callers accept as cycles per second.
int64_t CountCyclesPerSecond() {
  Machine& machine = CurrentMachine();
  const DWORD t0 = GetTickCount();
  while (GetTickCount() == t0) {
  }
  const uint64_t start = machine.ReadTimeStampCounter();
  // Unsigned 32-bit difference: the tick count may wrap meanwhile.
  while (static_cast<DWORD>(GetTickCount() - t0) < 1000) {
  }
  const uint64_t stop = machine.ReadTimeStampCounter();
  return static_cast<int64_t>(stop - start);
}

// Windows itself reads these names as one; other registries may not.
const char* const kSpeedValueNames[] = {"~MHz", "~Mhz", "~mhz"};

// --- texts -----------------------------------------------------------------

// The boxes separate lines with a bare carriage return.
constexpr const char* CR = "\r";

// The lines of a box with one separator between each two, so that an empty
// line shows as a doubled separator.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (&line != lines.begin()) text += CR;
    text += line;
  }
  return text;
}

constexpr uint32_t kQuestionBox = MB_YESNO | MB_ICONQUESTION;
constexpr uint32_t kLastPageBox = MB_OK | MB_ICONINFORMATION;

// Shows a question box and tells whether the answer was Yes.
bool AnsweredYes(const std::string& text, const char* caption) {
  return MessageBoxA(0, text.c_str(), caption, kQuestionBox) == IDYES;
}

// "1 day", "2 days", "1.500 seconds".
std::string Counted(double count, const char* unit, const char* format) {
  char number[400];  // room for the largest double in whole digits
  std::snprintf(number, sizeof number, format, count);
  return std::string(number) + " " + unit + (std::string(number) == "1" ? "" : "s");
}

}  // namespace

// --- construction -----------------------------------------------------------

TCPUID::TCPUID(TComponent* AOwner) : TComponent(AOwner) {
  FProcessorVendor = "Unknown Vendor";
  FVCLVersion = "1.02";
  FHasCPUID = DetectCPUID();
  FProcessorDescription = ClassifyProcessor();
  if (FHasCPUID) {
    const auto edx = static_cast<uint32_t>(FCPUID4);
    FHasFPU = (edx & kFpuBit) != 0;
    FHasTimeStamp = (edx & kTimeStampBit) != 0;
    FHasAPIC = (edx & kApicBit) != 0;
  }
  FindProcessorSpeed();
}

bool TCPUID::DetectCPUID() {
  Machine& machine = CurrentMachine();
  const FlagsReadings id = machine.ToggleEflags(kIdFlag);
  if (((id.before ^ id.after) & kIdFlag) == 0) return false;

  const CpuidAnswer signature = machine.Cpuid(1);
  FCPUID1 = static_cast<int32_t>(signature.EAX);
  FCPUID2 = static_cast<int32_t>(signature.EBX);
  FCPUID3 = static_cast<int32_t>(signature.ECX);
  FCPUID4 = static_cast<int32_t>(signature.EDX);
  FProcessorType = static_cast<int32_t>((signature.EAX >> 12) & 3);
  FProcessorFamily = static_cast<int32_t>((signature.EAX >> 8) & 0xF);
  FProcessorModel = static_cast<int32_t>((signature.EAX >> 4) & 0xF);
  FProcessorStepping = static_cast<int32_t>(signature.EAX & 0xF);

  const CpuidAnswer vendor = machine.Cpuid(0);
  const uint32_t words[] = {vendor.EBX, vendor.EDX, vendor.ECX};
  for (size_t i = 0; i < std::size(FVendorId); ++i) {
    FVendorId[i] = static_cast<char>(words[i / 4] >> (8 * (i % 4)));
  }
  char* end = std::find(std::begin(FVendorId), std::end(FVendorId), '\0');
  FProcessorVendor.assign(std::begin(FVendorId), end);
  return true;
}

// Names Intel processors only and does not look at the vendor: a processor of
// another vendor is described by the Intel processor its signature matches.
std::string TCPUID::ClassifyProcessor() const {
  if (!FHasCPUID) {
    for (const PreCpuidRow& row : kPreCpuidRows) {
      if (row.test() == row.match) return row.text;
    }
    return kNewestBeforeCpuid;
  }
  const int32_t family = FProcessorFamily;
  const int32_t model = FProcessorModel;
  const std::string overdrive = FProcessorType == 1 ? kOverdrive : "";
  const auto sameFamily = [family](const FamilyName& row) { return row.family == family; };
  const auto sameModel = [family, model](const ModelText& row) {
    return row.family == family && row.model == model;
  };
  if (family == 6) return FirstMatch(kFamily6Names, sameModel, kUnknownType) + overdrive;
  const char* name = FirstMatch(kFamilyNames, sameFamily, nullptr);
  if (name == nullptr) return kUnknownType;
  return name + overdrive + FirstMatch(kModelSuffixes, sameModel, "");
}

// Each source of the clock speed that gives nothing leaves the next one to try.
void TCPUID::FindProcessorSpeed() {
  if (FHasTimeStamp) {
    RefreshTimeStamp();
    if (FCyclesPerSecond == 0) GetCPUSpeed();
  }
  if (FCyclesPerSecond == 0) FCyclesPerSecond = GetRegistrySpeed();
  if (FCyclesPerSecond == 0 && FHasTimeStamp) FCyclesPerSecond = CountCyclesPerSecond();
  if (FExactSpeed > 0) {
    FProcessorSpeed = FExactSpeed;
  } else if (FCyclesPerSecond > 0) {
    FProcessorSpeed = static_cast<double>(FCyclesPerSecond) * kMegahertzPerHertz;
  }
}

// --- time stamp and timer ---------------------------------------------------

void TCPUID::RefreshTimeStamp() {
  if (!FHasTimeStamp) return;
  const uint64_t stamp = CurrentMachine().ReadTimeStampCounter();
  FTimeStampHiHi = static_cast<uint16_t>(stamp >> 48);
  FTimeStampHiLo = static_cast<uint16_t>(stamp >> 32);
  FTimeStampLoHi = static_cast<uint16_t>(stamp >> 16);
  FTimeStampLoLo = static_cast<uint16_t>(stamp);
}

// Asks the processor again at every call rather than trusting HasTimeStamp.
TLargeInteger TCPUID::GetTimeStamp() {
  TLargeInteger stamp{};
  stamp.QuadPart = 0;
  Machine& machine = CurrentMachine();
  if (FHasCPUID && (machine.Cpuid(1).EDX & kTimeStampBit) != 0) {
    stamp.QuadPart = static_cast<int64_t>(machine.ReadTimeStampCounter());
  }
  return stamp;
}

bool TCPUID::SupportsTimeStamp() const { return FHasTimeStamp; }

void TCPUID::StartTimer() {
  FStartTicks = GetTimeStamp().QuadPart;
  FStopTicks = 0;
  FElapsedTicks = 0;
}

void TCPUID::StopTimer() {
  FStopTicks = GetTimeStamp().QuadPart;
  // In unsigned arithmetic, so that a counter passing bit 63 still gives the
  // ticks in between.
  FElapsedTicks =
      static_cast<int64_t>(static_cast<uint64_t>(FStopTicks) - static_cast<uint64_t>(FStartTicks));
}

int64_t TCPUID::GetElapsedTicks() const { return FElapsedTicks; }

double TCPUID::GetElapsedSeconds() const {
  if (FCyclesPerSecond <= 0) return 0;
  return static_cast<double>(FElapsedTicks) / static_cast<double>(FCyclesPerSecond);
}

void TCPUID::ShowElapsedTime() {
  std::string text = "Elapsed ticks: " + std::to_string(FElapsedTicks);
  if (FCyclesPerSecond > 0) {
    text += std::string(CR) + "Elapsed time: " + FormatSeconds(GetElapsedSeconds(), false, false);
  }
  MessageBoxA(0, text.c_str(), "TCPUID Timer", kLastPageBox);
}

int64_t TCPUID::GetTicksPerSecond(uint16_t ITERATIONS) {
  // Zero seconds would leave nothing to measure and nothing to divide by.
  if (ITERATIONS == 0) return 0;
  TLargeInteger frequency{};
  if (!QueryPerformanceFrequency(&frequency)) return 0;
  TLargeInteger counter{};
  QueryPerformanceCounter(&counter);
  const int64_t deadline = ITERATIONS * frequency.QuadPart + counter.QuadPart;
  StartTimer();
  do {
    QueryPerformanceCounter(&counter);
  } while (counter.QuadPart < deadline);
  StopTimer();
  const int64_t ticksPerSecond = DivideRoundingHalfToEven(FElapsedTicks, ITERATIONS);
  FExactSpeed = static_cast<double>(ticksPerSecond) * kMegahertzPerHertz;
  return ticksPerSecond;
}

double TCPUID::GetExactCpuSpeed() {
  FExactSpeed = static_cast<double>(GetTicksPerSecond(3)) * kMegahertzPerHertz;
  return FExactSpeed;
}

int64_t TCPUID::GetCPUSpeed() {
  if (FCyclesPerSecond == 0) FCyclesPerSecond = GetTicksPerSecond(1);
  return FCyclesPerSecond;
}

// Every failure of the registry (key missing, value missing or not an
// integer) means only that this source has nothing to give.
int64_t TCPUID::GetRegistrySpeed() {
  int32_t megahertz = 0;
  try {
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (registry.OpenKey("\\" + std::string(kProcessorRegistryKey), false)) {
      for (const char* name : kSpeedValueNames) {
        const int32_t value = registry.ReadInteger(name);
        if (value > 0) {
          megahertz = value;
          break;
        }
      }
    }
  } catch (const std::exception&) {
    megahertz = 0;
  }
  FCyclesPerSecond = int64_t{megahertz} * 1'000'000;
  return FCyclesPerSecond;
}

// --- text helpers -----------------------------------------------------------

std::string TCPUID::FormatSeconds(double TotalSeconds, bool WholeSecondsOnly, bool DisplayAll) {
  if (!std::isfinite(TotalSeconds)) return "";
  if (TotalSeconds < 0) return "-" + FormatSeconds(-TotalSeconds, WholeSecondsOnly, DisplayAll);
  struct Unit {
    const char* name;
    double milliseconds;
  };
  static constexpr Unit kUnits[] = {
      // unit     length in milliseconds
      {"year", 365 * 86'400'000.0},
      {"day", 86'400'000.0},
      {"hour", 3'600'000.0},
      {"minute", 60'000.0},
  };
  // Whole milliseconds from the start, so that rounding can never show
  // "60.000 seconds". Counted in long double: the longest intervals have more
  // milliseconds than a double holds.
  long double rest =
      WholeSecondsOnly ? std::floor(TotalSeconds) * 1000.0L : std::round(TotalSeconds * 1000.0L);
  std::string text;
  for (const Unit& unit : kUnits) {
    const long double below = std::fmod(rest, unit.milliseconds);
    const double count = static_cast<double>(std::round((rest - below) / unit.milliseconds));
    rest = below;
    if (count == 0 && !DisplayAll) continue;
    text += Counted(count, unit.name, "%.0f") + ", ";
  }
  const double seconds = static_cast<double>(rest / 1000);
  return text + (WholeSecondsOnly ? Counted(seconds, "second", "%.0f")
                                  : Counted(seconds, "second", "%.3f"));
}

std::string TCPUID::FormatWithCommas(uint32_t n) {
  std::string digits = std::to_string(n);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// --- about box and method pages ---------------------------------------------

void TCPUID::ShowAbout() {
  const std::string text = Lines({
      "TCPUID Component Version " + FVCLVersion,
      "Methods: call ShowPublicMethods()",
      "",
      "TCPUID is written and maintained by the Quarzel authors",
      "   Contact: tcpuid@example.org",
      "Processor classification by the Quarzel authors",
      "   Contact: classification@example.org",
      "Time-stamp timer by the Quarzel authors",
      "   Contact: timer@example.org",
      "Clock-speed measurement by the Quarzel authors",
      "   Contact: clock@example.org",
      "The latest source is always available from:",
      "   https://quarzel.example.org/download/",
      "",
      "=== Click YES to see TCPUID Public Methods ===",
  });
  if (AnsweredYes(text, "About TCPUID..")) ShowPublicMethods1();
}

void TCPUID::ShowPublicMethods1() {
  const std::string text = Lines({
      "Doz Public Methods (Page 1 of 3)",
      "1) Procedure ShowAbout()",
      "2) Procedure ShowPublicMethods1()",
      "3) Procedure RefreshTimeStamp()",
      "   (Re-fetches the 4 TimeStamp Properties)",
      "4) Function GetTimeStamp():TLargeInteger",
      "   (Retrieves the current 64-bit TimeStamp.",
      "   TLargeInteger.QuadPart is an unsigned 64-bit value.",
      "   TLargeInteger.HighPart is a LongInt",
      "   TLargeInteger.LowPart is a DWORD)",
      "Note: TLargeInteger is defined in the WINDOWS Unit",
      "",
      "=== Click YES for more Public Methods ===",
  });
  if (AnsweredYes(text, "ShowPublicMethods(1)")) ShowPublicMethods2();
}

void TCPUID::ShowPublicMethods2() {
  const std::string text = Lines({
      "Doz Public Methods (Page 2 of 3)",
      "5) Function SupportsTimeStamp():Boolean",
      "6) Procedure StartTimer()",
      "7) Procedure StopTimer()",
      "8) Function GetElapsedTicks():Comp",
      "   (This Timer has a resolution of the CPU Clock Speed)",
      "9) Function GetTicksPerSecond(ITERATIONS:Word):Comp",
      "   Returns your CPU speed. ITERATIONS is the number",
      "   of seconds it runs (the more, the more accurate)",
      "10)Function GetExactCpuSpeed():Double",
      "   Result is in MegaHertz. The test will take at",
      "   least 10 seconds where the System will be unresponsive!",
      "",
      "=== Click YES for more Public Methods ===",
  });
  if (AnsweredYes(text, "ShowPublicMethods(2)")) ShowPublicMethods3();
}

void TCPUID::ShowPublicMethods3() {
  const std::string text = Lines({
      "Doz Public Methods (Page 3 of 3)",
      "11) Procedure ShowElapsedTime()",
      "12) Function GetElapsedSeconds():Double",
      // One line: the result note runs on after the name.
      "13) Function GetCPUSpeed():Comp"
      "    (Result is in Cycles/Second)",
      "14) Function FormatSeconds(TotalSeconds:Double;WholeSecondsOnly,DisplayAll:Boolean):String",
      "    (Use for displaying very large intervals of time.",
      "     - The maximum display is over 2000 years)",
      "15) Function FormatWithCommas(n:DWORD):String",
      "    (Returns a string with Thousands seperators in)",
  });
  MessageBoxA(0, text.c_str(), "ShowPublicMethods(3)", kLastPageBox);
}

}  // namespace quarzel
