#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/HostMachine.h"
#include "toolkit/fltk/Internal.h"

// The desktop icon, rendered for the windows at build time
// (cmake/WindowIcon.cpp.in).
extern "C" const unsigned char quarzel_window_icon[];

namespace quarzel {

namespace {

int BitsPerPixel(Display* display) {
  const int depth = DefaultDepth(display, DefaultScreen(display));
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  int bits = depth;
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
  }
  if (formats) XFree(formats);
  return bits;
}

}  // namespace

void StartToolkit() {
  using namespace fltk;
  // FLTK would end the program with its own message; ours says what to do.
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    const char* name = XDisplayName(nullptr);
    if (name && *name) {
      std::fprintf(stderr, "quarzel: cannot open the X display \"%s\"\n", name);
    } else {
      std::fprintf(stderr, "quarzel: cannot open an X display: DISPLAY is not set\n");
    }
    std::exit(1);
  }
  fl_open_display(display);
  // The forms were laid out for a narrow sans serif; ask for Helvetica's
  // metrics where the system has them, the default sans serif otherwise.
  Fl::set_font(FL_HELVETICA, " Helvetica");
  Fl::set_font(FL_HELVETICA_BOLD, "BHelvetica");
  Fl_Window::default_xclass("quarzel");
  // Every window carries the program's icon, as its menu entry does.
  const Fl_RGB_Image icon(quarzel_window_icon, QUARZEL_WINDOW_ICON_SIZE, QUARZEL_WINDOW_ICON_SIZE,
                          4);
  Fl_Window::default_icon(&icon);
  TheHost().SetDisplayFacts(DisplayFacts{Fl::w(), Fl::h(), BitsPerPixel(display)});
  TheHost().SetMessageBoxPresenter(ShowMessageBox);
  SetRenderer(&FormRenderer());
}

namespace fltk {

void ShowWithHints(Fl_Window& window, WindowHints hints) {
  // Nobody else is served while the server is grabbed, so the window manager
  // and every other client see the window with its hints from the start.
  XGrabServer(fl_display);
  window.show();
  const Window xid = fl_xid(&window);
  std::vector<Atom> states;
  if (hints.stayOnTop) states.push_back(XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False));
  if (hints.splash) {
    // Window managers list the program once, as "Quarzel", not its splash.
    states.push_back(XInternAtom(fl_display, "_NET_WM_STATE_SKIP_TASKBAR", False));
    Atom type = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE_SPLASH", False);
    XChangeProperty(fl_display, xid, XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                    32, PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
  }
  if (!states.empty()) {
    XChangeProperty(fl_display, xid, XInternAtom(fl_display, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(states.data()),
                    static_cast<int>(states.size()));
  }
  if (!hints.borderIcons) {
    // Motif hints: flags (functions, decorations), functions (move only),
    // decorations (border and title), input mode, status.
    long motif[5] = {1 | 2, 4, 2 | 8, 0, 0};
    Atom atom = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(fl_display, xid, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
  }
  XUngrabServer(fl_display);
  XFlush(fl_display);
}

int FontFace(const TFont& font) { return font.Bold ? FL_HELVETICA_BOLD : FL_HELVETICA; }

}  // namespace fltk
}  // namespace quarzel
