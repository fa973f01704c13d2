// The look of the forms, whatever the desktop's theme: the designed colours
// (a high-contrast theme's own where the desktop has one), bevels and fonts,
// and no minimum sizes, paddings or dark variants of the theme's that would
// move or grow a control.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/gtk/Internal.h"

namespace quarzel::gtk {

namespace {

// clang-format off
const char kStyle[] = R"css(
window.quarzel-form { background-color: @quarzel_face; background-image: none; color: @quarzel_text; }
window.quarzel-form *:disabled { color: @quarzel_disabled; }
window.quarzel-white { background-color: @quarzel_white; }
window.quarzel-form label {
  color: @quarzel_text; text-shadow: none; padding: 0; margin: 0; min-width: 0; min-height: 0;
}
window.quarzel-form label:disabled,
window.quarzel-form label.quarzel-dimmed { color: @quarzel_disabled; }
window.quarzel-form button.quarzel-button {
  min-width: 0; min-height: 0; padding: 0; margin: 0;
  border-style: solid; border-width: LINEpx; border-radius: 0;
  border-color: @quarzel_light @quarzel_dark_shadow @quarzel_dark_shadow @quarzel_light;
  background-color: @quarzel_face; background-image: none; box-shadow: inset -LINEpx -LINEpx @quarzel_shadow;
  color: @quarzel_text; text-shadow: none; transition: none;
  outline-color: @quarzel_text; outline-style: dotted; outline-width: LINEpx; outline-offset: -OFFSETpx;
}
window.quarzel-form button.quarzel-button:hover { background-color: @quarzel_face; }
window.quarzel-form button.quarzel-button:active,
window.quarzel-form button.quarzel-button:checked {
  border-color: @quarzel_dark_shadow @quarzel_light @quarzel_light @quarzel_dark_shadow; box-shadow: inset LINEpx LINEpx @quarzel_shadow;
}
window.quarzel-form button.quarzel-button:disabled label { color: @quarzel_disabled; }
)css";
// clang-format on

// The style sheet with its lines and the focus outline's inset as wide as
// the forms are scaled.
std::string ScaledStyle(const Scale& scale) {
  std::string style = kStyle;
  const std::pair<std::string, int> widths[] = {{"LINE", scale.line}, {"OFFSET", scale(4)}};
  for (const auto& [placeholder, pixels] : widths) {
    for (size_t at = style.find(placeholder); at != std::string::npos;
         at = style.find(placeholder, at)) {
      style.replace(at, placeholder.size(), std::to_string(pixels));
    }
  }
  return style;
}

// The colours' names defined: the designed colours, or a high-contrast
// theme's.
std::string ColourDefinitions() {
  const bool highContrast = HighContrastTheme();
  std::string definitions;
  for (const FormColour& colour : kFormColours) {
    char line[96];
    if (highContrast) {
      std::snprintf(line, sizeof line, "@define-color %s @%s;\n", colour.name, colour.highContrast);
    } else {
      std::snprintf(line, sizeof line, "@define-color %s #%06x;\n", colour.name,
                    static_cast<unsigned>(colour.designed));
    }
    definitions += line;
  }
  return definitions;
}

// A style sheet above any theme's, for as long as the program runs (the
// screen keeps it).
GtkCssProvider* AddProvider(const std::string& style) {
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, style.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
  return provider;
}

}  // namespace

bool HighContrastTheme() {
  // GTK_THEME ("Name" or "Name:variant") wins over the settings, as in GTK.
  std::string theme;
  if (const char* chosen = std::getenv("GTK_THEME"); chosen && *chosen) {
    theme = chosen;
    theme = theme.substr(0, theme.find(':'));
  } else {
    gchar* name = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-theme-name", &name, nullptr);
    if (name) theme = name;
    g_free(name);
  }
  return theme.starts_with("HighContrast");
}

double TextScale() {
  const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
  return resolution > 96 ? resolution / 96 : 1;
}

Scale Scale::Of(double factor) {
  return {factor, std::max(1, static_cast<int>(std::lround(factor)))};
}

int Scale::operator()(int designed) const {
  return static_cast<int>(std::lround(designed * factor));
}

void InstallStyle() {
  GtkSettings* settings = gtk_settings_get_default();
  // The forms were designed light; a desktop's dark preference is its own
  // windows' business, unless it chose a high-contrast theme, whose colours
  // the forms then take. Setting it reloads the whole theme, even to the
  // value it has, which costs as much as loading it did: only where a
  // desktop asked.
  gboolean dark = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
  if (dark && !HighContrastTheme()) {
    g_object_set(settings, "gtk-application-prefer-dark-theme", FALSE, nullptr);
  }
  AddProvider(ScaledStyle(Scale::Of(TextScale())));
  // The colours follow the desktop's theme as it changes (a desktop turning
  // high contrast on or off), each change restyling the windows.
  g_signal_connect(settings, "notify::gtk-theme-name",
                   G_CALLBACK(+[](GObject*, GParamSpec*, gpointer colours) {
                     gtk_css_provider_load_from_data(GTK_CSS_PROVIDER(colours),
                                                     ColourDefinitions().c_str(), -1, nullptr);
                   }),
                   AddProvider(ColourDefinitions()));
}

PangoFontDescription* SansSerif(double pixels, bool bold) {
  // The forms were laid out for a narrow sans serif: Helvetica's metrics
  // where the system has them, the default sans serif otherwise. The size is
  // in the forms' pixels (their design times their scale), which the display
  // scales further where it has a scale of its own (GDK_SCALE).
  PangoFontDescription* description = pango_font_description_from_string("Helvetica, sans-serif");
  pango_font_description_set_absolute_size(description, std::round(pixels * PANGO_SCALE));
  pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  return description;
}

PangoFontDescription* FontDescription(const TFont& font, double factor) {
  return SansSerif(font.PixelSize() * factor, font.Bold);
}

std::string WithLineFeeds(const std::string& text) {
  std::string lines;
  lines.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      lines += text[i];
    } else {
      lines += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return lines;
}

}  // namespace quarzel::gtk
