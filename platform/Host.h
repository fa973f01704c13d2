// The host as the rest of the program knows it, which names no operating
// system: each one's folder under platform/ (linux/, windows/) defines its
// side (HostMachine.h).
#pragma once

#include <string>

#include "platform/Machine.h"

namespace quarzel {

// The machine the program runs on: this processor and this system.
Machine& TheHostMachine();

// Standard output takes the bytes as they are written: a report's CR LF line
// ends are not translated again.
void UseBinaryStandardOutput();

// Whether standard output is a terminal (a console on Windows), where a
// byte of a report could steer the screen rather than show.
bool StandardOutputIsTerminal();
// The same for standard error, where messages echo names the user typed.
bool StandardErrorIsTerminal();

}  // namespace quarzel
