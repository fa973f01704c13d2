// The processor serial number as six groups of four hex digits.
#pragma once

#include <cstdint>
#include <string>

namespace quarzel {

// The 29-character serial number text, or empty.
std::string GetSerialNumber();
// "12345678" gives "1234-5678".
std::string FormatSerialGroup(const std::string& eightHexDigits);
// Eight upper-case hex digits, leading zeros kept: 0x1A2B gives "00001A2B".
std::string Hex8(uint32_t value);

}  // namespace quarzel
