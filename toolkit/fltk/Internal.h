// What the FLTK parts of the toolkit share among themselves.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/Forms.h"

class Fl_Window;

namespace quarzel::fltk {

Renderer& FormRenderer();

// A modal message box; returns the Windows button id pressed.
int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type);

struct WindowHints {
  bool stayOnTop = false;
  bool borderIcons = true;  // false: a title bar without system menu or boxes
  bool splash = false;      // a splash window, with no taskbar entry of its own
};

// Shows `window` for the first time with hints that window managers read only
// when a window is mapped.
void ShowWithHints(Fl_Window& window, WindowHints hints);

// The FLTK face and pixel size of a font.
int FontFace(const TFont& font);

}  // namespace quarzel::fltk
