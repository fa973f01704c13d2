// The look of the forms, whatever the desktop's theme: the designed colours,
// bevels and fonts, and no minimum sizes, paddings or dark variants of the
// theme's that would move or grow a control.

#include <cstdio>
#include <string>

#include "toolkit/gtk/Internal.h"

namespace quarzel::gtk {

namespace {

// clang-format off
const char kStyle[] = R"css(
window.quarzel-form { background-color: @quarzel_face; background-image: none; color: @quarzel_text; }
window.quarzel-form *:disabled { color: @quarzel_shadow; }
window.quarzel-white { background-color: @quarzel_light; }
window.quarzel-form label {
  color: @quarzel_text; text-shadow: none; padding: 0; margin: 0; min-width: 0; min-height: 0;
}
window.quarzel-form label:disabled,
window.quarzel-form label.quarzel-dimmed { color: @quarzel_shadow; }
window.quarzel-form button.quarzel-button {
  min-width: 0; min-height: 0; padding: 0; margin: 0;
  border-style: solid; border-width: 1px; border-radius: 0;
  border-color: @quarzel_light @quarzel_dark_shadow @quarzel_dark_shadow @quarzel_light;
  background-color: @quarzel_face; background-image: none; box-shadow: inset -1px -1px @quarzel_shadow;
  color: @quarzel_text; text-shadow: none; transition: none;
  outline-color: @quarzel_text; outline-style: dotted; outline-width: 1px; outline-offset: -4px;
}
window.quarzel-form button.quarzel-button:hover { background-color: @quarzel_face; }
window.quarzel-form button.quarzel-button:active,
window.quarzel-form button.quarzel-button:checked {
  border-color: @quarzel_dark_shadow @quarzel_light @quarzel_light @quarzel_dark_shadow; box-shadow: inset 1px 1px @quarzel_shadow;
}
window.quarzel-form button.quarzel-button:disabled label { color: @quarzel_shadow; }
)css";
// clang-format on

}  // namespace

void InstallStyle() {
  // The forms were designed light; a desktop's dark preference is its own
  // windows' business. Setting it reloads the whole theme, even to the value
  // it has, which costs as much as loading it did: only where a desktop asked.
  GtkSettings* settings = gtk_settings_get_default();
  gboolean dark = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
  if (dark) g_object_set(settings, "gtk-application-prefer-dark-theme", FALSE, nullptr);
  std::string style;
  for (const DesignedColour& colour : kDesignedColours) {
    char line[64];
    std::snprintf(line, sizeof line, "@define-color %s #%06x;\n", colour.name,
                  static_cast<unsigned>(colour.rgb));
    style += line;
  }
  style += kStyle;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, style.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

PangoFontDescription* SansSerif(int pixels, bool bold) {
  // The forms were laid out for a narrow sans serif: Helvetica's metrics
  // where the system has them, the default sans serif otherwise. The size is
  // in pixels of the forms' design, which the display scales.
  PangoFontDescription* description = pango_font_description_from_string("Helvetica, sans-serif");
  pango_font_description_set_absolute_size(description, pixels * PANGO_SCALE);
  pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  return description;
}

PangoFontDescription* FontDescription(const TFont& font) {
  return SansSerif(font.PixelSize(), font.Bold);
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
