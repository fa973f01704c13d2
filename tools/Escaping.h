// Texts from a processor or a system as JSON and as a terminal may show them.
// The texts are 8-bit and carry no encoding of their own: any byte may come.
#pragma once

#include <string>
#include <string_view>

namespace quarzel {

// A JSON string literal in plain ASCII, from which a reader gets every byte
// back: a quotation mark and a backslash escaped by a backslash, backspace,
// form feed, line feed, carriage return and tab by JSON's short escapes (\b
// \f \n \r \t), and every other byte outside printable ASCII as \u00XX with
// the byte's value.
std::string JsonString(std::string_view text);

// A line as a terminal may safely show it: every byte outside printable ASCII
// written as \xNN (two upper-case hexadecimal digits), so that a control
// byte from a recording can neither break the line nor steer the terminal;
// a backslash too (\x5C), so that the text "\x00" and a NUL byte differ.
std::string TerminalLine(std::string_view line);

// A name the user gave (a file, an option) as a terminal may safely show it
// in a message, as TerminalLine shows a line: every byte outside printable
// ASCII, and a backslash, written as \xNN, so that a name holding the text
// "\x1B" and one holding the byte differ.
std::string TerminalName(std::string_view name);

// `text` with every byte outside printable ASCII, and every byte of
// `alsoEscaped`, written as \xNN (two upper-case hexadecimal digits).
std::string HexEscaped(std::string_view text, std::string_view alsoEscaped);

}  // namespace quarzel
