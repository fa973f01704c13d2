// Text helpers of the main window: how numbers become the texts it shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/ShownValues.h"

namespace quarzel {

// The first `count` characters of `text`; a shorter text unchanged. The last
// kept digit of a number is not adjusted.
std::string CutText(const std::string& text, int count);

// The general format: 15 significant digits, no trailing zeros, fixed
// notation, the decimal separator of the user's regional settings. A 32-bit
// value is widened exactly, so its stored digits show (733.4f: 733.400024...).
std::string FloatText(double value);
std::string FloatText(float value);

// Kilobytes as megabytes: the exact quotient in FloatText, cut to 6
// characters; from 10000 MB the whole number of megabytes.
std::string FormatMegabytes(int32_t kilobytes);

// The figure a text made here shows, read with the user's decimal separator.
std::optional<Figure> UserFigure(const std::string& text);

// "%7.3f" with the decimal separator of the user's regional settings.
std::string FixedSpeedText(double megahertz);

// Half of a speed text: parsed with the user's decimal separator, reduced to
// 40 significant bits (nearest, halves away from zero), halved, in FloatText
// cut to 8 characters. "733.4000" gives "366.7000".
std::string HalfSpeedText(const std::string& speedText);

}  // namespace quarzel
