// Message boxes in the manner the program expects: a caption, an icon, the
// text, and OK or Yes and No; modal to the window that asked, above the splash
// window, and the focus back where it was once they are answered.

#include <algorithm>

#include "platform/WinApi.h"
#include "toolkit/gtk/Internal.h"

namespace quarzel::gtk {

namespace {

constexpr int kIconSize = 32;
constexpr int kSymbolPixels = 20;  // the icon's letter

struct IconStyle {
  uint32_t flag;
  double red, green, blue;  // the circle
  const char* symbol;
  GtkMessageType type;
};

// clang-format off
const IconStyle kIcons[] = {
  // type flag          circle colour              symbol message type
  {MB_ICONERROR,       200 / 255.0, 30 / 255.0,  30 / 255.0,  "X", GTK_MESSAGE_ERROR},
  {MB_ICONQUESTION,    30 / 255.0,  80 / 255.0,  190 / 255.0, "?", GTK_MESSAGE_QUESTION},
  {MB_ICONINFORMATION, 30 / 255.0,  80 / 255.0,  190 / 255.0, "i", GTK_MESSAGE_INFO},
};
// clang-format on

const IconStyle* IconFor(uint32_t type) {
  for (const IconStyle& icon : kIcons) {
    if ((type & 0xF0) == icon.flag) return &icon;
  }
  return nullptr;
}

// The icon drawn as the program has always drawn it, whatever icons the
// desktop's theme has.
gboolean DrawIcon(GtkWidget* widget, cairo_t* cr, gpointer data) {
  const auto& style = *static_cast<const IconStyle*>(data);
  const double size =
      std::min(gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
  cairo_set_source_rgb(cr, style.red, style.green, style.blue);
  cairo_arc(cr, size / 2, size / 2, size / 2, 0, 2 * G_PI);
  cairo_fill(cr);
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, style.symbol);
  PangoFontDescription* font = SansSerif(kSymbolPixels, true);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, (size - w) / 2, (size - h) / 2);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  return TRUE;
}

int Answer(int response, bool yesNo) {
  switch (response) {
    case GTK_RESPONSE_YES:
      return IDYES;
    case GTK_RESPONSE_NO:
      return IDNO;
    case GTK_RESPONSE_OK:
      return IDOK;
    default:  // closed: an OK box closes as OK; a question must be answered
      return yesNo ? 0 : IDOK;
  }
}

int Ask(const std::string& message, const std::string& caption, uint32_t type) {
  const bool yesNo = (type & 0x0F) == MB_YESNO;
  const IconStyle* icon = IconFor(type);
  GtkWindow* parent = AskingWindow();
  if (parent) g_object_add_weak_pointer(G_OBJECT(parent), reinterpret_cast<gpointer*>(&parent));
  // The control that had the focus, for after the box.
  GtkWidget* focus = parent ? gtk_window_get_focus(parent) : nullptr;
  if (focus) g_object_add_weak_pointer(G_OBJECT(focus), reinterpret_cast<gpointer*>(&focus));

  GtkWidget* dialog = gtk_message_dialog_new(
      parent, GTK_DIALOG_MODAL, icon ? icon->type : GTK_MESSAGE_OTHER,
      yesNo ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK, "%s", WithLineFeeds(message).c_str());
  GtkWindow* box = GTK_WINDOW(dialog);
  gtk_window_set_title(box, caption.c_str());
  gtk_window_set_position(box, parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  // Never under the splash window, which stays on top while it is up.
  if (StayOnTopFormShown()) gtk_window_set_keep_above(box, TRUE);
  if (yesNo) gtk_window_set_deletable(box, FALSE);
  if (icon) {
    GtkWidget* image = gtk_drawing_area_new();
    gtk_widget_set_size_request(image, kIconSize, kIconSize);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    g_signal_connect(image, "draw", G_CALLBACK(DrawIcon), const_cast<IconStyle*>(icon));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), image);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_show(image);
  }

  int answer = 0;
  while (!answer) answer = Answer(gtk_dialog_run(GTK_DIALOG(dialog)), yesNo);
  gtk_widget_destroy(dialog);

  if (parent) {
    g_object_remove_weak_pointer(G_OBJECT(parent), reinterpret_cast<gpointer*>(&parent));
    gtk_window_present(parent);
  }
  if (focus) {
    g_object_remove_weak_pointer(G_OBJECT(focus), reinterpret_cast<gpointer*>(&focus));
    if (parent) gtk_widget_grab_focus(focus);
  }
  return answer;
}

}  // namespace

int ShowMessageBox(const std::string& message, const std::string& caption, uint32_t type) {
  int answer = 0;
  OnWindowThread([&] { answer = Ask(message, caption, type); });
  return answer;
}

}  // namespace quarzel::gtk
