// TCPUID: the about box, the method pages and the text helpers they list.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

#include "components/dd.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

// Expected text of the first box, compared character for character with what the component shows.
// Lines are separated by a lone '\r', and the last line has no separator after it. A change to the
// component's wording, spacing or spelling has to be repeated here.
const std::string kAboutText =
    "TCPUID Component Version 1.02\r"
    "Methods: call ShowPublicMethods()\r"
    "\r"
    "TCPUID is written and maintained by the Quarzel authors\r"
    "   Contact: tcpuid@example.org\r"
    "Processor classification by the Quarzel authors\r"
    "   Contact: classification@example.org\r"
    "Time-stamp timer by the Quarzel authors\r"
    "   Contact: timer@example.org\r"
    "Clock-speed measurement by the Quarzel authors\r"
    "   Contact: clock@example.org\r"
    "The latest source is always available from:\r"
    "   https://quarzel.example.org/download/\r"
    "\r"
    "=== Click YES to see TCPUID Public Methods ===";

const std::string kPage1Text =
    "Doz Public Methods (Page 1 of 3)\r"
    "1) Procedure ShowAbout()\r"
    "2) Procedure ShowPublicMethods1()\r"
    "3) Procedure RefreshTimeStamp()\r"
    "   (Re-fetches the 4 TimeStamp Properties)\r"
    "4) Function GetTimeStamp():TLargeInteger\r"
    "   (Retrieves the current 64-bit TimeStamp.\r"
    "   TLargeInteger.QuadPart is an unsigned 64-bit value.\r"
    "   TLargeInteger.HighPart is a LongInt\r"
    "   TLargeInteger.LowPart is a DWORD)\r"
    "Note: TLargeInteger is defined in the WINDOWS Unit\r"
    "\r"
    "=== Click YES for more Public Methods ===";

const std::string kPage2Text =
    "Doz Public Methods (Page 2 of 3)\r"
    "5) Function SupportsTimeStamp():Boolean\r"
    "6) Procedure StartTimer()\r"
    "7) Procedure StopTimer()\r"
    "8) Function GetElapsedTicks():Comp\r"
    "   (This Timer has a resolution of the CPU Clock Speed)\r"
    "9) Function GetTicksPerSecond(ITERATIONS:Word):Comp\r"
    "   Returns your CPU speed. ITERATIONS is the number\r"
    "   of seconds it runs (the more, the more accurate)\r"
    "10)Function GetExactCpuSpeed():Double\r"
    "   Result is in MegaHertz. The test will take at\r"
    "   least 10 seconds where the System will be unresponsive!\r"
    "\r"
    "=== Click YES for more Public Methods ===";

// No "Click YES" prompt closes this page, in keeping with its entry in kBoxes: it is shown with an
// OK button alone and nothing follows it.
const std::string kPage3Text =
    "Doz Public Methods (Page 3 of 3)\r"
    "11) Procedure ShowElapsedTime()\r"
    "12) Function GetElapsedSeconds():Double\r"
    "13) Function GetCPUSpeed():Comp    (Result is in Cycles/Second)\r"
    "14) Function FormatSeconds(TotalSeconds:Double;WholeSecondsOnly,DisplayAll:Boolean):String\r"
    "    (Use for displaying very large intervals of time.\r"
    "     - The maximum display is over 2000 years)\r"
    "15) Function FormatWithCommas(n:DWORD):String\r"
    "    (Returns a string with Thousands seperators in)";

// The boxes in the order they open, so entry i is compared with the i-th box recorded by the
// machine. The table copies from the strings above and must stay below them, because objects at
// namespace scope in one source file are initialised in order of definition.
const ShownMessageBox kBoxes[] = {
    {kAboutText, "About TCPUID..", MB_YESNO | MB_ICONQUESTION},
    {kPage1Text, "ShowPublicMethods(1)", MB_YESNO | MB_ICONQUESTION},
    {kPage2Text, "ShowPublicMethods(2)", MB_YESNO | MB_ICONQUESTION},
    {kPage3Text, "ShowPublicMethods(3)", MB_OK | MB_ICONINFORMATION},
};

TEST(TCPUIDHelp, EachYesOpensTheNextPage) {
  struct Case {
    std::vector<int> answers;  // 0: the box could not be shown
    // One more than the number of leading IDYES answers, and at most 4. For example, {IDYES,
    // IDYES, IDNO} gives 3.
    size_t boxesShown;
  };
  // IDOK and 0 end the chain just as IDNO does, so IDYES alone opens a next page. The last row
  // holds a spare fourth IDYES, which has no page left to open.
  const Case cases[] = {
      {{IDNO}, 1},
      {{0}, 1},
      {{IDOK}, 1},
      {{IDYES, IDNO}, 2},
      {{IDYES, 0}, 2},
      {{IDYES, IDYES, IDNO}, 3},
      {{IDYES, IDYES, IDYES}, 4},
      {{IDYES, IDYES, IDYES, IDYES}, 4},
  };
  for (const Case& c : cases) {
    // A new machine for each row keeps the boxes recorded for one row out of the count for the
    // next. The 80486 flags model has no CPUID, and the pages must open without it.
    SimulatedMachine machine(FlagsModel::i80486);
    machine.messageBoxAnswers.assign(c.answers.begin(), c.answers.end());
    ScopedMachine installed(machine);
    TCPUID cpu(nullptr);
    cpu.ShowAbout();
    // This has to be an ASSERT: the loop below indexes messageBoxes up to boxesShown and would
    // read past its end if too few boxes were shown.
    ASSERT_EQ(machine.messageBoxes.size(), c.boxesShown) << ::testing::PrintToString(c.answers);
    for (size_t i = 0; i < c.boxesShown; ++i) {
      SCOPED_TRACE(kBoxes[i].caption);
      EXPECT_EQ(machine.messageBoxes[i].caption, kBoxes[i].caption);
      EXPECT_EQ(machine.messageBoxes[i].type, kBoxes[i].type);
      EXPECT_EQ(machine.messageBoxes[i].text, kBoxes[i].text);
      // The comparison above would still pass if the component and the constant both moved to
      // "\r\n", so the lone '\r' is checked separately.
      EXPECT_EQ(machine.messageBoxes[i].text.find('\n'), std::string::npos);
    }
  }
}

TEST(TCPUIDHelp, PagesCanBeOpenedOnTheirOwn) {
  SimulatedMachine machine(FlagsModel::i80486);
  // The first answer takes page 2 on to page 3. The second is given to page 3 itself and opens
  // nothing, which is why two boxes are expected.
  machine.messageBoxAnswers = {IDYES, IDYES};
  ScopedMachine installed(machine);
  TCPUID cpu(nullptr);
  cpu.ShowPublicMethods2();
  ASSERT_EQ(machine.messageBoxes.size(), 2u);
  EXPECT_EQ(machine.messageBoxes[0].caption, "ShowPublicMethods(2)");
  EXPECT_EQ(machine.messageBoxes[1].caption, "ShowPublicMethods(3)");
}

TEST(TCPUIDHelp, ShowElapsedTimeReportsTheTimer) {
  SimulatedMachine machine({{0, test::VendorLeaf(1, "GenuineIntel")}, {1, {0x633, 0, 0, 0x10}}});
  // With no high-resolution counter, construction takes its speed from the registry value set
  // below. That makes the clock exactly 1000 MHz instead of a measured figure close to it.
  machine.performanceFrequency = 0;
  machine.SetRegistryValue(RegistryRoot::LocalMachine,
                           "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "~MHz",
                           {REG_DWORD, "", 1000});
  ScopedMachine installed(machine);
  TCPUID cpu(nullptr);
  // Filled only after construction, which reads the counter itself and would use up the start
  // value. The difference is 62,500,000,000 ticks; at 1000 MHz that is 62.5 seconds, shown as 1
  // minute and 2.500 seconds.
  machine.timeStampScript = {1'000'000'000, 63'500'000'000};
  cpu.StartTimer();
  cpu.StopTimer();
  cpu.ShowElapsedTime();
  ASSERT_EQ(machine.messageBoxes.size(), 1u);
  EXPECT_EQ(machine.messageBoxes[0].type, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(machine.messageBoxes[0].text,
            "Elapsed ticks: 62500000000\rElapsed time: 1 minute, 2.500 seconds");
}

TEST(TCPUIDTextHelpers, FormatWithCommasSeparatesThousands) {
  struct Case {
    uint32_t n;
    const char* text;
  };
  // 999 and 1000 lie on either side of the first comma, 100000 must not gain a leading one, and
  // 4294967295 is the largest value the parameter can hold.
  const Case cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {4294967295u, "4,294,967,295"},
  };
  for (const Case& c : cases) EXPECT_EQ(TCPUID::FormatWithCommas(c.n), c.text);
}

TEST(TCPUIDTextHelpers, FormatSecondsSpellsOutTheUnits) {
  // A year counts as 365 days, 31,536,000 seconds, with no leap days.
  constexpr double kYear = 365 * 86400.0;
  struct Case {
    double seconds;
    // wholeSecondsOnly drops the fraction of a second, and displayAll also lists units that are
    // zero.
    bool wholeSecondsOnly, displayAll;
    const char* text;
  };
  // With milliseconds, 59.9996 rounds to 60.000 and must carry into the minutes; with whole
  // seconds it is cut to 59. 90061.5 is 86400 + 3600 + 60 + 1.5, one of each unit. Zero units are
  // left out unless displayAll is set, but the seconds are written even when zero. NaN and
  // infinity give an empty text whatever the flags.
  const Case cases[] = {
      {0, false, false, "0.000 seconds"},
      {1, true, false, "1 second"},
      {59.9996, false, false, "1 minute, 0.000 seconds"},
      {59.9996, true, false, "59 seconds"},
      {90061.5, true, false, "1 day, 1 hour, 1 minute, 1 second"},
      {3600, true, true, "0 years, 0 days, 1 hour, 0 minutes, 0 seconds"},
      {2000 * kYear + 1.25, false, false, "2000 years, 1.250 seconds"},
      {-1.5, false, false, "-1.500 seconds"},
      {std::numeric_limits<double>::quiet_NaN(), false, false, ""},
      {std::numeric_limits<double>::infinity(), true, true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TCPUID::FormatSeconds(c.seconds, c.wholeSecondsOnly, c.displayAll), c.text)
        << c.seconds;
  }
  // The largest interval still comes out in whole years, without a failure.
  const std::string longest =
      TCPUID::FormatSeconds(std::numeric_limits<double>::max(), true, false);
  // The comma in the search text means that at least one smaller unit must follow the years.
  EXPECT_NE(longest.find(" years, "), std::string::npos);
  // Past 1.8e305 seconds the milliseconds no longer fit a double: the figures
  // must still be numbers, not "nan".
  for (const double seconds : {std::numeric_limits<double>::max(), 1e306}) {
    SCOPED_TRACE(seconds);
    // displayAll puts the years first, so the leading character checked below belongs to the
    // largest figure.
    const std::string text = TCPUID::FormatSeconds(seconds, false, true);
    EXPECT_EQ(text.find("nan"), std::string::npos) << text.substr(0, 80);
    // std::isdigit is undefined for negative values other than EOF, hence the cast. The largest
    // double is about 5.7e300 years, some 300 digits when written out, so a failure prints the
    // first 80 characters only.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text.front()))) << text.substr(0, 80);
  }
}

}  // namespace
}  // namespace quarzel
