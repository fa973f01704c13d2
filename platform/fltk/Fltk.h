// The toolkit on screen, through FLTK. This header keeps FLTK to itself.
#pragma once

namespace quarzel::fltk {

// Opens the X display and makes the toolkit draw on it: the renderer of
// forms, message boxes, and the display's facts for the host machine.
// Without a display it says so in one line on standard error and ends the
// program with exit code 1.
void StartOnDisplay();

// Gives every window shown from now on the icon `rgba`, for window managers
// and task bars: `size` x `size` pixels of four bytes (red, green, blue,
// alpha), row by row. The pixels are copied.
void SetWindowIcon(const unsigned char* rgba, int size);

}  // namespace quarzel::fltk
