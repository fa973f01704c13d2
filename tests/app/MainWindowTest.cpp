// The main window as FormCreate leaves it, on recorded and synthetic
// processors, and what "Update" and the report lines take from it.
//
// The simulated clocks make every speed exact. Each clock read costs 20 us
// of virtual time, so GetExactCpuSpeed counts exactly three seconds of
// time-stamp ticks and shows the time-stamp rate itself. MeasureClockSpeed
// starts counting at a tick edge but counts its deadline from the tick
// before, so it counts one millisecond short: n ms give rate * (n - 1) / n.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/Registry.h"
#include "support/Fixtures.h"
#include "toolkit/Application.h"

namespace quarzel {
namespace {

const char kNTKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const char k9xKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

constexpr uint32_t kTimeStampCounter = 1u << 4;

// A processor for the window: a recorded one, or one made up from a few facts.
struct Chip {
  const char* recorded = nullptr;  // fixture file; null: the synthetic processor below
  const char* vendor = nullptr;    // 12 characters; null: no CPUID at all
  uint32_t signature = 0;
  uint32_t brandIndex = 0;
  uint32_t extL1 = 0;        // KB of L1 code and of L1 data in leaf 0x80000005; 0: no such leaf
  bool descriptors = false;  // leaf 2 names 16 KB code, 16 KB data and 128 KB L2
  uint64_t clockHz = 1'000'000'000;  // time-stamp rate
};

SimulatedMachine Build(const Chip& chip) {
  SimulatedMachine machine = [&] {
    if (chip.recorded) return test::RecordedProcessor(chip.recorded);
    if (!chip.vendor) {
      SimulatedMachine machine(FlagsModel::i80486);
      machine.systemFacts.processorType = 486;
      return machine;
    }
    std::map<uint32_t, CpuidAnswer> leaves;
    const uint32_t maxLevel = chip.descriptors ? 2 : 1;
    leaves[0] = test::VendorLeaf(maxLevel, chip.vendor);
    leaves[1] = {chip.signature, chip.brandIndex, 0, kTimeStampCounter};
    if (chip.descriptors) leaves[2] = {0x00000001, 0, 0, 0x0C040841};
    if (chip.extL1) {
      leaves[0x80000000] = {0x80000005, 0, 0, 0};
      leaves[0x80000005] = {0, 0, chip.extL1 << 24, chip.extL1 << 24};
    }
    return SimulatedMachine(leaves);
  }();
  machine.timeStampHz = chip.clockHz;
  // 64 MB in all, 1023.484375 MB of it free (more free than there is: only
  // the texts matter here).
  machine.memoryFacts.totalPhys = 64ull << 20;
  machine.memoryFacts.availPhys = 1048048ull << 10;
  machine.versionFacts = VersionFacts{6, 1, 7601, 2, "Service Pack 1"};
  machine.SetRegistryValue(HKEY_LOCAL_MACHINE, kNTKey, "ProductName",
                           {REG_SZ, "Windows 7 Professional"});
  machine.SetRegistryValue(HKEY_LOCAL_MACHINE, kNTKey, "CurrentBuildNumber", {REG_SZ, "7601"});
  return machine;
}

// The window on one machine; the machine is installed for the window's life.
class Window {
 public:
  explicit Window(const Chip& chip) : Window(Build(chip)) {}
  explicit Window(SimulatedMachine machine) : machine_(std::move(machine)), installed_(machine_) {
    application_.SetTitle("Quarzel");
    form_.emplace(nullptr);
  }
  ~Window() { form_.reset(); }

  TForm1& form() { return *form_; }
  SimulatedMachine& machine() { return machine_; }
  std::string Caption(const char* name) { return FindAs<TControl>(*form_, name)->Caption(); }
  bool Enabled(const char* name) { return FindAs<TControl>(*form_, name)->Enabled(); }

 private:
  SimulatedMachine machine_;
  ScopedMachine installed_;
  TApplication application_{nullptr};
  std::optional<TForm1> form_;
};

// --- identity, system and speed fields ------------------------------------

TEST(MainWindow, IdentityOfRecordedProcessors) {
  struct Case {
    Chip chip;
    const char* vendor;    // Panel1
    const char* name;      // Panel3
    const char* family;    // Panel4
    const char* model;     // Panel5
    const char* stepping;  // Panel2
    const char* codename;  // Panel7
  };
  const Case cases[] = {
      {{"athlon-pluto.txt"}, "AuthenticAMD", "Athlon", "6", "2", "2 (A2)", "Pluto"},
      {{"pentium-4-1600.txt"}, "GenuineIntel", "Pentium 4 class", "15", "2", "4", " "},
      {{"pentium-iii-katmai.txt"}, "GenuineIntel", "Pentium III", "6", "7", "3 (KC0)", "KC0"},
      {{"via-samuel-2.txt"}, "CentaurHauls", "", "6", "7", "", ""},
      {{nullptr, nullptr}, "Unknown", "486 class", "-1", "-1", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip.recorded ? c.chip.recorded : "no CPUID");
    Window window(c.chip);
    EXPECT_EQ(window.Caption("Panel1"), c.vendor);
    EXPECT_EQ(window.Caption("Panel3"), c.name);
    EXPECT_EQ(window.Caption("Panel4"), c.family);
    EXPECT_EQ(window.Caption("Panel5"), c.model);
    EXPECT_EQ(window.Caption("Panel2"), c.stepping);
    EXPECT_EQ(window.Caption("Panel7"), c.codename);
    EXPECT_EQ(window.Caption("Panel11"), "Total: 64 mb Ram");
    EXPECT_EQ(window.Caption("Panel12"), "Free: 1023.4 mb Ram");
    EXPECT_EQ(window.Caption("Panel10"), "Windows 7 Professional Build 7601");
  }
}

TEST(MainWindow, WindowsVersionPanel) {
  struct Case {
    const char* what;
    uint32_t platformId;
    std::vector<std::pair<const char*, RegistryValue>> ntValues;
    const char* expected;
    // The values beside the caption: the OS name and build.
    const char* name;
    std::optional<std::string> build;
  };
  const Case cases[] = {
      // 9x: the platform as its registry names it, then the version numbers.
      {"9x", 1, {}, "Windows 98 4.10 (2222. A )", "Windows 98 4.10 (2222. A )", std::nullopt},
      {"NT without its values", 2, {}, " Build ", "", std::nullopt},
      {"NT with an expandable name",
       2,
       {{"ProductName", {REG_EXPAND_SZ, "Debian GNU/Linux 12"}},
        {"CurrentBuildNumber", {REG_SZ, "6.1.0-13-amd64"}}},
       "Debian GNU/Linux 12 Build 6.1.0-13-amd64",
       "Debian GNU/Linux 12",
       "6.1.0-13-amd64"},
      // The build is the registry's, whatever text it holds.
      {"NT with a build that says Build",
       2,
       {{"ProductName", {REG_SZ, "Windows 2000"}},
        {"CurrentBuildNumber", {REG_SZ, "2195 Build 1"}}},
       "Windows 2000 Build 2195 Build 1",
       "Windows 2000",
       "2195 Build 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimulatedMachine machine(FlagsModel::i80486);
    machine.versionFacts = VersionFacts{4, 10, 0x040A08AE, c.platformId, " A "};
    machine.SetRegistryValue(HKEY_LOCAL_MACHINE, k9xKey, "Version", {REG_SZ, "Windows 98"});
    machine.AddRegistryKey(HKEY_LOCAL_MACHINE, kNTKey);
    for (const auto& [name, value] : c.ntValues) {
      machine.SetRegistryValue(HKEY_LOCAL_MACHINE, kNTKey, name, value);
    }
    Window window(std::move(machine));
    EXPECT_EQ(window.Caption("Panel10"), c.expected);
    EXPECT_EQ(window.form().Shown().osName, c.name);
    EXPECT_EQ(window.form().Shown().osBuild, c.build);
  }
}

TEST(MainWindow, ErrorInFormCreateIsShownAndTheRestKeepsItsDesign) {
  SimulatedMachine machine = Build({"pentium-iii-katmai.txt"});
  machine.SetRegistryValue(HKEY_LOCAL_MACHINE, kNTKey, "ProductName", {REG_DWORD, "", 7});
  Window window(std::move(machine));

  ASSERT_EQ(window.machine().messageBoxes.size(), 1u);
  const ShownMessageBox& box = window.machine().messageBoxes[0];
  EXPECT_EQ(box.text, "Registry value 'ProductName' is not a text.");
  EXPECT_EQ(box.caption, "Quarzel");
  EXPECT_EQ(box.type, MB_OK | MB_ICONERROR);
  EXPECT_EQ(TRegistry::LiveInstances(), 0);

  // Steps before the registry: done.
  EXPECT_EQ(window.Caption("Panel10"), "Windows NT 6.1 (7601.Service Pack 1)");
  EXPECT_EQ(window.Caption("Panel11"), "Total: 64 mb Ram");
  // Everything after: as designed.
  for (const char* name : {"Panel1", "Panel2", "Panel3", "Panel4", "Panel5", "Panel7", "Panel8",
                           "Label28", "Label34", "Label39"}) {
    EXPECT_EQ(window.Caption(name), "") << name;
  }
  for (const char* name : {"Label12", "Label17", "Label22", "Label44", "Label49"}) {
    EXPECT_EQ(window.Caption(name), name);
    EXPECT_TRUE(window.Enabled(name)) << name;
  }
}

TEST(MainWindow, ComponentRaisingInItsConstructorLeavesNoWindow) {
  SimulatedMachine machine = Build({"pentium-iii-katmai.txt"});
  machine.SetRegistryValue(HKEY_LOCAL_MACHINE, kNTKey, "RegisteredOwner", {REG_DWORD, "", 1});
  ScopedMachine installed(machine);
  TApplication application(nullptr);
  TForm1* form = nullptr;
  EXPECT_THROW(application.CreateForm(form), ERegistryException);
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(application.MainForm(), nullptr);
  EXPECT_EQ(application.ComponentCount(), 0);
}

TEST(MainWindow, ComponentsAreOwnedAndNamed) {
  Window window(Chip{nullptr, nullptr});
  EXPECT_EQ(FindAs<TCPUID>(window.form(), "CPUID1"), window.form().CPUID1);
  EXPECT_EQ(FindAs<TVideVoze>(window.form(), "VideVoze1"), window.form().VideVoze1);
  EXPECT_NE(window.form().CPUID1, nullptr);
  EXPECT_NE(window.form().VideVoze1, nullptr);
}

TEST(MainWindow, UpdateRefreshesOnlyTheMemoryPanels) {
  Window window(Chip{"pentium-iii-katmai.txt"});
  std::map<std::string, std::string> before;
  for (int i = 0; i < window.form().ComponentCount(); ++i) {
    if (auto* control = dynamic_cast<TControl*>(window.form().Components(i))) {
      before[control->Name()] = control->Caption();
    }
  }
  const int timeStampReads = window.machine().timeStampReads;
  window.machine().memoryFacts.totalPhys = 512ull << 20;
  window.machine().memoryFacts.availPhys = 700ull << 10;

  window.form().Button4->Click();

  EXPECT_EQ(window.Caption("Panel11"), "Total: 512 mb Ram");
  EXPECT_EQ(window.Caption("Panel12"), "Free: 0.6835 mb Ram");
  EXPECT_EQ(window.form().Shown().memoryTotalMb, (Figure{"512", 512}));
  EXPECT_EQ(window.form().Shown().memoryFreeMb, (Figure{"0.6835", 0.6835}));
  for (const auto& [name, caption] : before) {
    if (name != "Panel11" && name != "Panel12") {
      EXPECT_EQ(window.Caption(name.c_str()), caption) << name;
    }
  }
  EXPECT_EQ(window.machine().timeStampReads, timeStampReads);  // nothing measured again
}

// --- feature rows -----------------------------------------------------------

TEST(MainWindow, FeatureRows) {
  const char* const values[] = {"Label12", "Label13", "Label16", "Label22",
                                "Label21", "Label4",  "Label17", "Label44"};
  constexpr bool WindowFeatures::*kShown[] = {
      &WindowFeatures::amd3dnow,     &WindowFeatures::amd3dnowExt, &WindowFeatures::sse,
      &WindowFeatures::sse2,         &WindowFeatures::mmx,         &WindowFeatures::mmxExt,
      &WindowFeatures::serialNumber, &WindowFeatures::acpi};
  struct Case {
    Chip chip;
    // 3dnow, 3dnowExt, SSE, SSE2, MMX, MMXExt, Serial Nr, Acpi, as shown top to bottom
    std::vector<std::string> shown;
    const char* serialLine;  // Label49; null: the line is blanked
  };
  const Case cases[] = {
      {{nullptr, nullptr}, {"No", "No", "No", "No", "No", "No", "No", "No"}, nullptr},
      {{"pentium-iii-katmai.txt"},
       {"No", "No", "Yes", "No", "Yes", "No", "Yes", "No"},
       "0000-0673-0000-D043-8EF1-8AEE"},
      {{"pentium-4-1600.txt"}, {"No", "No", "Yes", "Yes", "Yes", "No", "No", "Yes"}, nullptr},
      {{"athlon-pluto.txt"}, {"Yes", "Yes", "No", "No", "Yes", "Yes", "No", "No"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip.recorded ? c.chip.recorded : "no CPUID");
    Window window(c.chip);
    for (size_t i = 0; i < std::size(values); ++i) {
      EXPECT_EQ(window.Caption(values[i]), c.shown[i]) << values[i];
      // A "No" is greyed, except in the SSE2 row.
      const bool sse2 = std::string(values[i]) == "Label22";
      EXPECT_EQ(window.Enabled(values[i]), c.shown[i] == "Yes" || sse2) << values[i];
      EXPECT_EQ(window.form().Shown().features.*kShown[i], c.shown[i] == "Yes") << values[i];
    }
    if (c.serialLine) {
      EXPECT_EQ(window.Caption("Label49"), c.serialLine);
      EXPECT_EQ(window.Caption("Label40"), "Cpu serial nr.: ");
      EXPECT_TRUE(window.Enabled("Label49") && window.Enabled("Label40"));
    } else {
      EXPECT_EQ(window.Caption("Label49"), "");
      EXPECT_EQ(window.Caption("Label40"), "");
      EXPECT_FALSE(window.Enabled("Label49") || window.Enabled("Label40"));
    }
  }
}

// --- cache and clock rules -------------------------------------------------

// The figure a speed or size caption shows ("  64 kb": 64; "N/A", "External",
// "128 or 256 kb": none), read as a person would.
std::optional<Figure> FigureInCaption(std::string caption) {
  for (const std::string unit : {" kb", " Mhz"}) {
    if (caption.ends_with(unit)) caption.resize(caption.size() - unit.size());
  }
  return FigureOf(caption, '.');
}

TEST(MainWindow, CacheAndClockRules) {
  const char* const fields[] = {"Panel8",  "Label28", "Label32", "Label33",
                                "Label34", "Label38", "Label39"};
  struct Case {
    const char* what;
    Chip chip;
    // Panel8, L1 code, L1 data, L1 total, L2 size, L1 speed, L2 speed
    std::vector<std::string> shown;
  };
  // clang-format off
  const Case cases[] = {
    // Rule 1 alone; a family-15 Intel whose descriptors name no size shows zeros.
    {"Intel", {"pentium-4-1600.txt", nullptr, 0, 0, 0, false, 1'600'000'000},
     {"1600.000 Mhz", "0 kb", "0 kb", "0 kb", "  0 kb", "1600.000 Mhz", ""}},
    // Rule 2: three different speeds; 3499/3500 of the rate measured again.
    {"Intel, 512 KB hint", {"pentium-iii-katmai.txt", nullptr, 0, 0, 0, false, 733'609'625},
     {"733.610 Mhz", "16 kb", "16 kb", "32 kb", "512 kb", "733.4000 Mhz", "366.7000 Mhz"}},
    {"Intel, 512 KB hint", {"pentium-ii-dixon.txt", nullptr, 0, 0, 0, false, 1'000'407'831},
     {"1000.408 Mhz", "16 kb", "16 kb", "32 kb", "512 kb", "1000.122 Mhz", "500.0610 Mhz"}},
    // Rule 3: the processor speed as the L2 speed.
    {"Intel, brand index 2, 256 KB hint",
     {"pentium-iii-coppermine.txt", nullptr, 0, 0, 0, false, 451'031'200},
     {"451.031 Mhz", "16 kb", "16 kb", "32 kb", "  256 kb", "451.031 Mhz", "451.031 Mhz"}},
    // Rule 4, alone and after rule 2.
    {"Intel, brand index 1", {nullptr, "GenuineIntel", 0x683, 1, 0, true, 566'000'000},
     {"566.000 Mhz", "16 kb", "16 kb", "32 kb", "128 kb", "566.000 Mhz", "566.000 Mhz"}},
    {"Intel, brand index 1, 512 KB hint", {nullptr, "GenuineIntel", 0x665, 1, 0, true, 733'609'625},
     {"733.4000 Mhz", "16 kb", "16 kb", "32 kb", "128 kb", "733.4000 Mhz", "733.4000 Mhz"}},
    // Rule 5.
    {"Intel family 5 model 4", {nullptr, "GenuineIntel", 0x543, 0, 0, false, 233'000'000},
     {"233.000 Mhz", "16 kb", "16 kb", "32 kb", "N/A", "233.000 Mhz", ""}},
    // Rule 6 alone: a Duron-like part of stepping 1, with an L2 nobody names.
    {"AMD", {nullptr, "AuthenticAMD", 0x631, 0, 64, false, 12'345'678'900},
     {"12345.67 Mhz", "  64 kb", "  64 kb", "128 kb", "", "12345.67 Mhz", "12345.67 Mhz"}},
    // Rules 6 and 7.
    {"AMD, stepping 0 (A0)", {"duron-spitfire.txt", nullptr, 0, 0, 0, false, 800'000'000},
     {"800.000 Mhz", "  64 kb", "  64 kb", "128 kb", "64 kb", "800.000 Mhz", "800.000 Mhz"}},
    // Rules 6 and 8 to 10.
    {"Thunderbird", {nullptr, "AuthenticAMD", 0x642, 0, 64, false, 1'200'000'000},
     {"1200.000 Mhz", "  64 kb", "  64 kb", "128 kb", "256 kb", "1200.000 Mhz", "1200.000 Mhz"}},
    {"Argon", {nullptr, "AuthenticAMD", 0x612, 0, 64, false, 550'000'000},
     {"550.000 Mhz", "  64 kb", "  64 kb", "128 kb", "512 kb", "550.000 Mhz", "N/A"}},
    // Measured again for 5.5 s: 5499/5500 of the rate.
    {"Pluto", {"athlon-pluto.txt", nullptr, 0, 0, 0, false, 650'000'000},
     {"649.8818 Mhz", "  64 kb", "  64 kb", "128 kb", "512 kb", "649.8818 Mhz", "N/A"}},
    // Rules 11 to 15 go by family and model, whatever the vendor.
    {"family 5 model 6", {nullptr, "CyrixInstead", 0x560, 0, 0, false, 200'000'000},
     {"200.000 Mhz", "  0 kb", "  0 kb", "0 kb", "External", "200.000 Mhz", "N/A"}},
    {"family 5 model 7", {nullptr, "AuthenticAMD", 0x570, 0, 32, false, 266'000'000},
     {"266.000 Mhz", "  32 kb", "  32 kb", "64 kb", "External", "266.000 Mhz", "N/A"}},
    {"family 5 model 8", {"k6-2-chomper.txt", nullptr, 0, 0, 0, false, 66'666'700},
     {" 66.667 Mhz", "  32 kb", "  32 kb", "64 kb", "External", " 66.667 Mhz", "N/A"}},
    {"family 5 model 8", {nullptr, "CentaurHauls", 0x585, 0, 32, false, 240'000'000},
     {"240.000 Mhz", "  32 kb", "  32 kb", "64 kb", "External", "240.000 Mhz", "N/A"}},
    {"family 5 model 9", {"k6-iii-sharptooth.txt", nullptr, 0, 0, 0, false, 400'000'000},
     {"400.000 Mhz", "  32 kb", "  32 kb", "64 kb", "256 kb", "400.000 Mhz", "400.000 Mhz"}},
    {"family 5 model 9", {nullptr, "RiseRiseRise", 0x590, 0, 0, false, 250'000'000},
     {"250.000 Mhz", "  0 kb", "  0 kb", "0 kb", "256 kb", "250.000 Mhz", "250.000 Mhz"}},
    // Rule 15 writes no processor speed: the vendor rules' one stays.
    {"family 5 model 13", {nullptr, "AuthenticAMD", 0x5D0, 0, 32, false, 500'000'000},
     {"500.000 Mhz", "  32 kb", "  32 kb", "64 kb", "128 or 256 kb", "500.000 Mhz", "500.000 Mhz"}},
    {"family 5 model 13", {nullptr, "UMC UMC UMC ", 0x5D1, 0, 32, false, 500'000'000},
     {"", "  32 kb", "  32 kb", "64 kb", "128 or 256 kb", "500.000 Mhz", "500.000 Mhz"}},
    // No rule at all.
    {"a vendor no rule knows", {"via-samuel-2.txt", nullptr, 0, 0, 0, false, 1'000'000'000},
     {"", "", "", "", "", "", ""}},
    {"no CPUID", {nullptr, nullptr, 0, 0, 0, false, 1'000'000'000},
     {"", "", "", "", "", "", ""}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window window(c.chip);
    const ShownValues& shown = window.form().Shown();
    const std::optional<Figure>* const figures[] = {
        &shown.clockMhz,         &shown.caches.l1CodeKb, &shown.caches.l1DataKb,
        &shown.caches.l1TotalKb, &shown.caches.l2Kb,     &shown.caches.l1SpeedMhz,
        &shown.caches.l2SpeedMhz};
    for (size_t i = 0; i < std::size(fields); ++i) {
      EXPECT_EQ(window.Caption(fields[i]), c.shown[i]) << fields[i];
      // Beside each caption the figure it shows; the clock where no rule
      // shows one is the one start-up measured.
      const std::string caption = i == 0 && c.shown[i].empty() ? SpeedText : c.shown[i];
      EXPECT_EQ(*figures[i], FigureInCaption(caption)) << fields[i];
    }
  }
}

TEST(MainWindow, WithoutTimeStampCounterTheRemeasuredSpeedIsMinusOne) {
  SimulatedMachine machine = Build({"athlon-pluto.txt"});
  machine.Leaf(1).EDX &= ~kTimeStampCounter;
  Window window(std::move(machine));
  EXPECT_EQ(window.Caption("Panel8"), "-1 Mhz");
  EXPECT_EQ(window.Caption("Label38"), "-1 Mhz");
}

TEST(MainWindow, SpeedsUseTheUsersDecimalSeparator) {
  SimulatedMachine machine =
      Build({"pentium-iii-katmai.txt", nullptr, 0, 0, 0, false, 733'609'625});
  machine.decimalSeparator = ',';
  machine.memoryFacts.totalPhys = 1000ull << 10;
  Window window(std::move(machine));
  EXPECT_EQ(window.Caption("Panel8"), "733,610 Mhz");
  EXPECT_EQ(window.Caption("Label38"), "733,4000 Mhz");
  EXPECT_EQ(window.Caption("Label39"), "366,7000 Mhz");
  EXPECT_EQ(window.Caption("Panel11"), "Total: 0,9765 mb Ram");
  // The figures beside them have a point.
  const ShownValues& shown = window.form().Shown();
  EXPECT_EQ(shown.clockMhz, (Figure{"733.610", 733.61}));
  EXPECT_EQ(shown.caches.l1SpeedMhz, (Figure{"733.4000", 733.4}));
  EXPECT_EQ(shown.caches.l2SpeedMhz, (Figure{"366.7000", 366.7}));
  EXPECT_EQ(shown.memoryTotalMb, (Figure{"0.9765", 0.9765}));
}

// --- the report's lines ------------------------------------------------------

TEST(MainWindow, ReportOfAPentiumIIIWithSerialNumber) {
  Window window(Chip{"pentium-iii-katmai.txt", nullptr, 0, 0, 0, false, 733'609'625});
  EXPECT_EQ(ReportText(window.form().ReportLines()),
            "Quarzel build55\r\n"
            "--------------------\r\n"
            "Vendor: GenuineIntel\r\n"
            "Processor: Pentium III\r\n"
            "cpuname2: Intel Pentium III\r\n"
            "Family: 6\r\n"
            "Model: 7\r\n"
            "Stepping: 3 (KC0)\r\n"
            "Codename: KC0\r\n"
            "Processor speed: 733.610 Mhz\r\n"
            "AMD3dnow: No\r\n"
            "AMD3dnowExtended:No\r\n"
            "MMX: Yes\r\n"
            "MMXextended: No\r\n"
            "SSE:Yes\r\n"
            "SSE2: No\r\n"
            "Serial nr: Yes\r\n"
            "L1 code cache size : 16 kb\r\n"
            "L1 data cache size : 16 kb\r\n"
            "L1 total cache size : 32 kb\r\n"
            "L2 cache size   : 512 kb\r\n"
            "L1 cache speed : 733.4000 Mhz\r\n"
            "L2 cache speed : 366.7000 Mhz\r\n"
            "Extra Info:\r\n"
            "Cpu signature1651\r\n"
            "Processor serial nr.:0000-0673-0000-D043-8EF1-8AEE\r\n"
            "Windows version: Windows 7 Professional Build 7601\r\n");
}

TEST(MainWindow, ReportLinesCopyTheCaptionsAsTheyStand) {
  Window window(Chip{"athlon-pluto.txt", nullptr, 0, 0, 0, false, 650'000'000});
  window.form().Label33->SetCaption("changed");
  window.form().Panel10->SetCaption("");
  // The identity lines are asked of the processor again, whatever the window shows.
  for (TPanel* panel : {window.form().Panel1, window.form().Panel2, window.form().Panel4,
                        window.form().Panel5, window.form().Panel7}) {
    panel->SetCaption("changed");
  }
  const std::vector<std::string> lines = window.form().ReportLines();
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[2], "Vendor: AuthenticAMD");
  EXPECT_EQ(lines[4], "cpuname2: AMD Athlon");
  EXPECT_EQ(lines[5], "Family: 6");
  EXPECT_EQ(lines[6], "Model: 2");
  EXPECT_EQ(lines[7], "Stepping: 2 (A2)");
  EXPECT_EQ(lines[8], "Codename: Pluto");
  EXPECT_EQ(lines[17], "L1 code cache size :   64 kb");  // the rule's two blanks kept
  EXPECT_EQ(lines[19], "L1 total cache size : changed");
  EXPECT_EQ(lines[26], "Windows version: ");
}

TEST(MainWindow, ReportWithoutCpuidOrRules) {
  struct Case {
    Chip chip;
    std::map<size_t, std::string> lines;  // by line number
  };
  const Case cases[] = {
      // The library's own answers without CPUID: 0, where the window shows -1.
      {{nullptr, nullptr},
       {{3, "Vendor: Unknown"},
        {5, "cpuname2: Unknown 486 class"},
        {6, "Family: 0"},
        {7, "Model: 0"},
        {17, "Serial nr: No"},
        {25, "Cpu signature0"},
        {26, "Processor serial nr.:"}}},
      {{"via-samuel-2.txt"},
       {{3, "Vendor: CentaurHauls"},
        {5, "cpuname2: IDT "},
        {10, "Processor speed: "},
        {18, "L1 code cache size : "},
        {19, "L1 data cache size : "},
        {20, "L1 total cache size : "},
        {21, "L2 cache size   : "},
        {22, "L1 cache speed : "},
        {23, "L2 cache speed : "},
        {25, "Cpu signature1651"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip.recorded ? c.chip.recorded : "no CPUID");
    Window window(c.chip);
    const std::vector<std::string> lines = window.form().ReportLines();
    ASSERT_EQ(lines.size(), 27u);
    for (const auto& [number, line] : c.lines) EXPECT_EQ(lines[number - 1], line) << number;
  }
}

}  // namespace
}  // namespace quarzel
