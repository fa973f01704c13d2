// What each operating system's folder under platform/ (linux/, windows/)
// defines once: the rest of the program names no operating system.
#pragma once

#include <optional>
#include <string>

#include "platform/Machine.h"

namespace quarzel {

// The machine the program runs on: this processor and this system.
Machine& TheHostMachine();

// Opens the display and makes the toolkit draw on it: the renderer of forms
// and message boxes. Without a display it says so in one line on standard
// error and ends the program with exit code 1. Defined by the renderer, which
// only the graphical program links.
void StartToolkit();

// Standard output takes the bytes as they are written: a report's CR LF line
// ends are not translated again.
void UseBinaryStandardOutput();

// Whether standard output is a terminal (a console on Windows), where a
// byte of a report could steer the screen rather than show.
bool StandardOutputIsTerminal();
// The same for standard error, where messages echo names the user typed.
bool StandardErrorIsTerminal();

// Why `path` cannot be read as a regular file, in the system's own words
// ("No such file or directory", ...) or "not a regular file"; nullopt when
// it can be opened for reading.
std::optional<std::string> RegularFileProblem(const std::string& path);

}  // namespace quarzel
