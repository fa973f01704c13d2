// The processor serial number as six groups of four hex digits.
#pragma once

#include <string>

namespace quarzel {

// The 29-character serial number text, or empty.
std::string GetSerialNumber();
// "12345678" gives "1234-5678".
std::string FormatSerialGroup(const std::string& eightHexDigits);

}  // namespace quarzel
