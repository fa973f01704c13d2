// The toolkit on screen, through FLTK. This header keeps FLTK to itself.
#pragma once

namespace quarzel::fltk {

// Opens the X display and makes the toolkit draw on it: the renderer of
// forms, message boxes, and the display's facts for the host machine.
// Without a display it says so in one line on standard error and ends the
// program with exit code 1.
void StartOnDisplay();

}  // namespace quarzel::fltk
