/*
 * Reads a text as the window shows it back into digits and a value. It trims blanks, puts a point
 * for the separator and checks the result against the number grammar in one forward scan; the
 * conversion comes last and supplies the value alone.
 */
#include "app/ShownValues.h"

#include <charconv>
#include <cmath>

namespace quarzel {

std::optional<Figure> FigureOf(std::string_view text, char separator) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  std::string digits(text.substr(first, text.find_last_not_of(' ') - first + 1));
  // A separator that is itself a digit or a point is left alone, as replacing a digit would
  // corrupt the number.
  if (separator != '.' && (separator < '0' || separator > '9')) {
    for (char& c : digits) {
      if (c == separator) c = '.';
    }
  }
  // JSON's number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  size_t i = 0;
  const auto count = [&] {
    const size_t start = i;
    while (i < digits.size() && digits[i] >= '0' && digits[i] <= '9') ++i;
    return i - start;
  };
  if (i < digits.size() && digits[i] == '-') ++i;
  const size_t whole = i;
  // A leading zero has to stand alone: "0.5" passes, while "007" counts three digits and is
  // refused.
  if (count() == 0 || (digits[whole] == '0' && i - whole > 1)) return std::nullopt;
  if (i < digits.size() && digits[i] == '.') {
    ++i;
    if (count() == 0) return std::nullopt;
  }
  if (i < digits.size() && (digits[i] == 'e' || digits[i] == 'E')) {
    ++i;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) ++i;
    if (count() == 0) return std::nullopt;
  }
  if (i != digits.size()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Beyond a double's range ("1E+999"): an infinity, of the figure's sign;
  // below it, zero as from_chars leaves it.
  if (error == std::errc::result_out_of_range && digits.find_first_of("eE") != std::string::npos &&
      digits[digits.find_first_of("eE") + 1] != '-') {
    value = digits.front() == '-' ? -HUGE_VAL : HUGE_VAL;
  }
  return Figure{std::move(digits), value};
}

}  // namespace quarzel
