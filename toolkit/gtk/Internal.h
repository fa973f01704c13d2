// What the GTK parts of the toolkit share among themselves.
#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "toolkit/Forms.h"

namespace quarzel::gtk {

// The forms' colours, written here alone: the style sheet names them
// (@quarzel_face, ...) and the panels draw with them, as their style context
// resolves those names. The designed colours (0xRRGGBB), or under a
// high-contrast theme the theme's colour of that role.
struct FormColour {
  const char* name;
  uint32_t designed;
  const char* highContrast;  // the theme's name for it
};
// clang-format off
inline constexpr FormColour kFormColours[] = {
  {"quarzel_face",        0xC0C0C0, "theme_bg_color"},        // clBtnFace: forms, panels, buttons
  {"quarzel_text",        0x000000, "theme_fg_color"},        // text, focus
  {"quarzel_disabled",    0x808080, "insensitive_fg_color"},  // greyed text
  {"quarzel_shadow",      0x808080, "borders"},               // bevels' dark side
  {"quarzel_dark_shadow", 0x404040, "theme_fg_color"},        // buttons' outer edge
  {"quarzel_light",       0xFFFFFF, "borders"},               // bevels' light side
  {"quarzel_white",       0xFFFFFF, "theme_base_color"},      // clWhite forms
};
// clang-format on

// Whether the desktop's theme is one of GTK's high-contrast themes
// (HighContrast, HighContrastInverse), named by GTK_THEME or the settings.
bool HighContrastTheme();

// How much larger than designed the desktop asks text to be (its text
// scaling factor, Xft.dpi, GDK_DPI_SCALE: the screen's resolution over 96
// dpi); never less than 1.
double TextScale();

// A form's sizes on screen: its design scaled by `factor`, lines `line`
// pixels wide. Edges are scaled, not lengths, so that what touches in the
// design touches on screen.
struct Scale {
  double factor = 1;
  int line = 1;
  static Scale Of(double factor);
  int operator()(int designed) const;
};

Renderer& FormRenderer();

// The window a message box belongs to: the form shown last that is still on
// screen, or null when none is.
GtkWindow* AskingWindow();
// True while a shown form stays on top of the others (the splash window).
bool StayOnTopFormShown();

// A modal message box; returns the Windows button id pressed.
int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type);

// Dispatches what the main loop has waiting, without waiting for more.
void RunPendingEvents();

// How long the program waits at start for the accessibility bus to answer.
constexpr std::chrono::seconds kAccessibilityBusWait{10};

// Before GTK starts: where the accessibility bus takes connections but does
// not answer within kAccessibilityBusWait, says so and starts GTK without its
// bridge to it (NO_AT_BRIDGE), so that the windows come up all the same.
void LeaveAHungAccessibilityBus();

// Runs `work` on the windows' thread (the one that opened the display, whose
// main loop GTK needs all its calls on) and returns once it has run, with
// what it raised: at once when called there, else carried over to that
// thread's main loop, which must be running meanwhile (RunResponsive).
void OnWindowThread(const std::function<void()>& work);

// The program's own style sheet, above any theme's, so that the desktop's
// theme cannot move or resize what the forms lay out.
void InstallStyle();

// The Pango font of a toolkit font: the forms' sans serif at its pixel size,
// times `factor`.
PangoFontDescription* FontDescription(const TFont& font, double factor);
// The forms' sans serif at `pixels` pixels, bold or not.
PangoFontDescription* SansSerif(double pixels, bool bold);

// A label of a form, which can be dimmed and still take the focus.
GtkWidget* NewLabel();
// Draws `label` dimmed or not, and tells screen readers so; `standalone`
// for a text that captions nothing and is captioned by nothing.
void SetDimmed(GtkWidget* label, bool dimmed, bool standalone);

// The monitor the windows open on: the primary one, else the first; null
// when the display has none.
GdkMonitor* WindowsMonitor(GdkDisplay* display);

// The program's texts break lines as Windows does: a carriage return, a line
// feed, or the two together end a line. Here every line ends in a line feed.
std::string WithLineFeeds(const std::string& text);

}  // namespace quarzel::gtk
