/*
 * Rewrites 8-bit text byte by byte into printable ASCII, once for JSON and once for terminals. The
 * two terminal functions share HexEscaped and differ from it only in fixing the backslash as an
 * extra byte to escape.
 */
#include "tools/Escaping.h"

#include <cstdio>

namespace quarzel {

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    // Where char is signed, byte 0xE9 would be negative and miss the 0x7F test.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\b':
        json += "\\b";
        break;
      case '\f':
        json += "\\f";
        break;
      case '\n':
        json += "\\n";
        break;
      case '\r':
        json += "\\r";
        break;
      case '\t':
        json += "\\t";
        break;
      default:
        if (byte < 0x20 || byte >= 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
          json += escaped;
        } else {
          json += c;
        }
    }
  }
  return json + "\"";
}

std::string HexEscaped(std::string_view text, std::string_view alsoEscaped) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || alsoEscaped.find(c) != std::string_view::npos) {
      char escaped[8];
      // Four characters and the NUL fit the buffer: byte 0x1B gives \x1B.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string TerminalLine(std::string_view line) { return HexEscaped(line, "\\"); }

std::string TerminalName(std::string_view name) { return HexEscaped(name, "\\"); }

}  // namespace quarzel
