/*
 * Checks how numbers become the texts the program shows and how such texts are read back as
 * figures. A number is first written out, then cut by length without rounding, so several expected
 * texts end one digit lower than rounding would give. The number formatting takes its decimal
 * separator from the installed machine, which is why those tests install a SimulatedMachine first;
 * CutText and FigureOf get what they need as arguments.
 */
#include "app/TextHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/Fixtures.h"

namespace quarzel {
namespace {

TEST(TextHelpers, CutTextTruncatesAndNeverExtends) {
  EXPECT_EQ(CutText("abc", 5), "abc");
  EXPECT_EQ(CutText("12345.6789", 8), "12345.67");
  EXPECT_EQ(CutText("1023.484375", 6), "1023.4");  // the last digit is not rounded up
  EXPECT_EQ(CutText("abc", 0), "");
}

TEST(TextHelpers, FloatTextIsTheGeneralFormat) {
  SimulatedMachine machine;
  ScopedMachine installed(machine);
  const std::pair<double, const char*> cases[] = {
      {0.0, "0"},
      {64.0, "64"},
      {0.68359375, "0.68359375"},
      {-1.0, "-1"},
      {366.7, "366.7"},
      {0.00001, "0.00001"},
      {123456789012345.0, "123456789012345"},
      {2.0 / 3.0, "0.666666666666667"},  // 15 significant digits, rounded
      {1e15, "1E15"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(FloatText(value), text) << value;
  // A 32-bit value shows the digits it really holds.
  EXPECT_EQ(FloatText(733.4f).substr(0, 9), "733.40002");
  // Three digits, the point and twelve decimals make the 15 significant digits.
  EXPECT_EQ(FloatText(733.4f).size(), 16u);
  EXPECT_EQ(FloatText(-1.0f), "-1");
}

// Kilobytes are divided by 1024 and the text cut to six characters: 700 gives 0.68359375 and so
// 0.6835. From 10000 MB on, such a cut could leave a bare point or, at 1048576, lose a digit.
TEST(TextHelpers, FormatMegabytes) {
  SimulatedMachine machine;
  ScopedMachine installed(machine);
  // clang-format off
  const std::pair<int32_t, const char*> cases[] = {
    // kilobytes    text
    {0,             "0"},
    {512,           "0.5"},
    {700,           "0.6835"},   // 0.68359375 cut
    {1000,          "0.9765"},
    {1023,          "0.9990"},
    {65536,         "64"},
    {1048048,       "1023.4"},   // 1023.484375 MB
    {4194303,       "4095.9"},   // the most a 32-bit system reported
    {10239999,      "9999.9"},   // the last figure with a decimal
    {10240000,      "10000"},    // whole megabytes from here: no dangling point
    {25165824,      "24576"},    // 24 GB
    {1073741824,    "1048576"},  // 1 TB: no digit lost
    {2147483647,    "2097151"},  // the most the memory figures carry
  };
  // clang-format on
  for (auto [kb, text] : cases) EXPECT_EQ(FormatMegabytes(kb), text) << kb;
}

TEST(TextHelpers, SpeedTextIsSevenPointThreeCutToEight) {
  SimulatedMachine machine;
  ScopedMachine installed(machine);
  // 12345.6789 is first written as 12345.679, nine characters, and the cut to eight drops the
  // final 9.
  const std::pair<double, const char*> cases[] = {
      {451.0312, "451.031"},    {66.6667, " 66.667"}, {1003.25, "1003.250"},
      {12345.6789, "12345.67"}, {0.0, "  0.000"},
  };
  for (auto [mhz, text] : cases) EXPECT_EQ(CutText(FixedSpeedText(mhz), 8), text) << mhz;
}

TEST(TextHelpers, HalfSpeedGoesThroughFortySignificantBits) {
  SimulatedMachine machine;
  ScopedMachine installed(machine);
  EXPECT_EQ(HalfSpeedText("733.4000"), "366.7000");
  EXPECT_EQ(HalfSpeedText("1000.122"), "500.0610");
  // 0.123 times 2^30 is 132070244.35, so forty bits hold 1000.123 slightly too low; its half
  // starts 500.06149 and the cut shows 4, not 5.
  EXPECT_EQ(HalfSpeedText("1000.123"), "500.0614");
  EXPECT_EQ(HalfSpeedText("-1"), "-0.5");
  EXPECT_EQ(HalfSpeedText(CutText(FloatText(733.4f), 8)), "366.7000");
}

TEST(TextHelpers, UserDecimalSeparator) {
  SimulatedMachine machine;
  machine.decimalSeparator = ',';
  ScopedMachine installed(machine);
  EXPECT_EQ(FloatText(0.5), "0,5");
  EXPECT_EQ(FormatMegabytes(1048048), "1023,4");
  EXPECT_EQ(CutText(FixedSpeedText(451.0312), 8), "451,031");
  // The comma is also expected when a text is read back, not just when one is written.
  EXPECT_EQ(HalfSpeedText("733,4000"), "366,7000");
}

TEST(ReportFigures, KeepTheWindowsDigitsWithAPointAndTheirValue) {
  const struct {
    const char* text;
    char separator;
    const char* digits;  // nullptr: no figure
    double value;
  } cases[] = {
      {" 2096,898 ", ',', "2096.898", 2096.898},
      {"733.000", '.', "733.000", 733},
      {"1.5E20", '.', "1.5E20", 1.5e20},
      {"1E+999", '.', "1E+999", HUGE_VAL},  // beyond a double: infinite, not 0
      {"-0.5", '.', "-0.5", -0.5},
      {"N/A", '.', nullptr, 0},
      {"128 or 256", '.', nullptr, 0},
      {"", '.', nullptr, 0},
      {"01", '.', nullptr, 0},
      {"1.", '.', nullptr, 0},
      {"2096,898", '.', nullptr, 0},  // another separator than the user's
  };
  for (const auto& c : cases) {
    const std::optional<Figure> figure = FigureOf(c.text, c.separator);
    // Stops the test on a mismatch, so that below a null digits pointer is never compared with a
    // string.
    ASSERT_EQ(figure.has_value(), c.digits != nullptr) << c.text;
    if (!figure) continue;
    EXPECT_EQ(figure->digits, c.digits) << c.text;
    EXPECT_EQ(figure->value, c.value) << c.text;
  }
}

}  // namespace
}  // namespace quarzel
