#include "app/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/Machine.h"

namespace quarzel {

namespace {

// Texts are built with a point, whatever the process's locale says, and
// given the user's separator at the end.
std::string WithUserSeparator(std::string text) {
  const char separator = CurrentMachine().DecimalSeparator();
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  return text;
}

// `value` to 15 significant digits: the digits without the point and the
// decimal exponent of the first one.
void SignificantDigits(double value, std::string& digits, int& exponent) {
  char buffer[64];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14).ptr;
  const std::string text(buffer, end);  // d.dddddddddddddde+xx
  digits = text.substr(0, 1) + text.substr(2, 14);
  exponent = std::atoi(text.c_str() + 17);
}

std::string GeneralFormat(double value) {
  if (value == 0.0 || !std::isfinite(value)) return value == 0.0 ? "0" : std::to_string(value);
  const std::string sign = value < 0 ? "-" : "";
  std::string digits;
  int exponent = 0;
  SignificantDigits(std::fabs(value), digits, exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  if (exponent < -5 || exponent >= 15) {
    // Outside the fixed range: mantissa and exponent, as in 1.5E20.
    std::string mantissa = digits.substr(0, 1);
    if (digits.size() > 1) mantissa += "." + digits.substr(1);
    return sign + mantissa + "E" + std::to_string(exponent);
  }
  std::string text;
  if (exponent < 0) {
    text = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else if (static_cast<int>(digits.size()) <= exponent + 1) {
    text = digits + std::string(static_cast<size_t>(exponent + 1) - digits.size(), '0');
  } else {
    text = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
           digits.substr(static_cast<size_t>(exponent + 1));
  }
  return sign + text;
}

// The nearest value with 40 significant bits; a value exactly halfway goes
// away from zero.
long double ReduceTo40Bits(long double value) {
  if (value == 0 || !std::isfinite(value)) return value;
  int exponent = 0;
  const long double mantissa = std::frexp(value, &exponent);  // 0.5 <= |m| < 1
  return std::ldexp(std::round(std::ldexp(mantissa, 40)), exponent - 40);
}

}  // namespace

std::string CutText(const std::string& text, int count) {
  if (count < 0) return {};
  return text.substr(0, static_cast<size_t>(count));
}

std::string FloatText(double value) { return WithUserSeparator(GeneralFormat(value)); }

std::string FloatText(float value) { return FloatText(static_cast<double>(value)); }

std::string FormatMegabytes(int32_t kilobytes) {
  // Six characters hold every figure below 10000 MB with at least one
  // decimal; from there on the cut would leave a dangling point or drop a
  // digit of the whole number, so larger figures are whole megabytes.
  constexpr int32_t kWholeFrom = 10000 * 1024;
  if (kilobytes >= kWholeFrom) return std::to_string(kilobytes / 1024);
  return CutText(FloatText(static_cast<double>(kilobytes) / 1024.0), 6);
}

std::optional<Figure> UserFigure(const std::string& text) {
  return FigureOf(text, CurrentMachine().DecimalSeparator());
}

std::string FixedSpeedText(double megahertz) {
  char buffer[64];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, megahertz, std::chars_format::fixed, 3).ptr;
  std::string text(buffer, end);
  if (text.size() < 7) text.insert(0, 7 - text.size(), ' ');
  return WithUserSeparator(text);
}

std::string HalfSpeedText(const std::string& speedText) {
  std::string text = speedText.substr(std::min(speedText.find_first_not_of(' '), speedText.size()));
  const char separator = CurrentMachine().DecimalSeparator();
  for (char& c : text) {
    if (c == separator) c = '.';
  }
  long double speed = 0;
  std::from_chars(text.data(), text.data() + text.size(), speed);
  const long double half = ReduceTo40Bits(speed) * 0.5L;
  return CutText(FloatText(static_cast<double>(half)), 8);
}

}  // namespace quarzel
