// Forms on screen: each form becomes a GTK window of fixed size, its controls
// widgets at their designed places in it. Labels and buttons are GTK's own, so
// screen readers find them; panels and pictures draw themselves from the state
// of their controls.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "toolkit/gtk/Internal.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace quarzel::gtk {

namespace {

// The renderer's timings.
// How long the first window shown waits for the accessibility bridge's start.
constexpr std::chrono::milliseconds kBridgeStart{500};
// How long painting a form waits for the display to map and draw it, and how
// often it looks again meanwhile.
constexpr std::chrono::seconds kPaintDeadline{5};
constexpr guint kPaintTickMilliseconds = 20;
// How long after a form with facts first becomes active they are told.
constexpr guint kFactsAfterOpening = 500;  // milliseconds

// Draws with one of the forms' colours (kFormColours), as the style sheet
// defines it.
void SetSource(cairo_t* cr, GtkWidget* widget, const char* colour) {
  GdkRGBA rgba{0, 0, 0, 1};
  gtk_style_context_lookup_color(gtk_widget_get_style_context(widget), colour, &rgba);
  gdk_cairo_set_source_rgba(cr, &rgba);
}

// The scale of the form a control is on (FormScale of its window).
Scale ScaleOf(TControl& control);

// Where a control sits in its parent's widget: its own position, with a
// panel's children placed in the panel itself.
struct Place {
  int x, y, width, height;
  int shiftX = 0, shiftY = 0;  // how far the content starts before the widget, as designed
};

// A picture or panel shows only what lies within its parent, as any child
// window does; the widget covers that part alone, so that nothing stretches
// the parent.
Place Clipped(const TControl& control) {
  Place place{control.Left(), control.Top(), control.Width(), control.Height()};
  const TWinControl* parent = control.Parent();
  if (!parent) return place;
  const int left = std::max(0, place.x), top = std::max(0, place.y);
  const int right = std::min(parent->Width(), place.x + place.width);
  const int bottom = std::min(parent->Height(), place.y + place.height);
  place.shiftX = left - place.x;
  place.shiftY = top - place.y;
  place = {left,         top,         std::max(0, right - left), std::max(0, bottom - top),
           place.shiftX, place.shiftY};
  return place;
}

// The same on screen, at the form's scale.
Place OnScreen(const TControl& control, const Scale& scale) {
  const Place place = Clipped(control);
  return {scale(place.x),
          scale(place.y),
          scale(place.x + place.width) - scale(place.x),
          scale(place.y + place.height) - scale(place.y),
          place.shiftX,
          place.shiftY};
}

// A label's or button's designed size, at the form's scale.
void SetSize(GtkWidget* widget, const TControl& control, const Scale& scale) {
  gtk_widget_set_size_request(widget,
                              scale(control.Left() + control.Width()) - scale(control.Left()),
                              scale(control.Top() + control.Height()) - scale(control.Top()));
}

void SetFont(GtkLabel* label, const TFont& font, const Scale& scale) {
  PangoAttrList* attributes = pango_attr_list_new();
  PangoFontDescription* description = FontDescription(font, scale.factor);
  pango_attr_list_insert(attributes, pango_attr_font_desc_new(description));
  pango_font_description_free(description);
  gtk_label_set_attributes(label, attributes);
  pango_attr_list_unref(attributes);
}

void FollowLabel(GtkLabel* widget, const TLabel& label, const Scale& scale) {
  gtk_label_set_text(widget, label.Caption().c_str());
  const float side = label.Alignment() == TAlignment::taRightJustify ? 1.0f
                     : label.Alignment() == TAlignment::taCenter     ? 0.5f
                                                                     : 0.0f;
  gtk_label_set_xalign(widget, side);
  gtk_label_set_justify(widget, label.Alignment() == TAlignment::taRightJustify ? GTK_JUSTIFY_RIGHT
                                : label.Alignment() == TAlignment::taCenter     ? GTK_JUSTIFY_CENTER
                                                                                : GTK_JUSTIFY_LEFT);
  SetFont(widget, label.Font(), scale);
}

void DrawBevel(GtkWidget* widget, cairo_t* cr, int line, double x, double y, double w, double h,
               TBevelCut cut) {
  if (cut == TBevelCut::bvNone) return;
  // Lines of whole pixels, centred on the pixels they cover.
  cairo_set_line_width(cr, line);
  const double in = line / 2.0;
  const char* first = cut == TBevelCut::bvLowered ? "quarzel_shadow" : "quarzel_light";
  const char* second = cut == TBevelCut::bvLowered ? "quarzel_light" : "quarzel_shadow";
  SetSource(cr, widget, first);
  cairo_move_to(cr, x + in, y + h - in);
  cairo_line_to(cr, x + in, y + in);
  cairo_line_to(cr, x + w - in, y + in);
  cairo_stroke(cr);
  SetSource(cr, widget, second);
  cairo_move_to(cr, x + w - in, y + in);
  cairo_line_to(cr, x + w - in, y + h - in);
  cairo_line_to(cr, x + in, y + h - in);
  cairo_stroke(cr);
}

// A panel: its face, its bevels and its caption centred inside them; its
// children are drawn after it by the container.
gboolean DrawPanel(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto& panel = *static_cast<TPanel*>(data);
  const Scale scale = ScaleOf(panel);
  const int line = scale.line;
  const int w = gtk_widget_get_allocated_width(widget);
  const int h = gtk_widget_get_allocated_height(widget);
  cairo_save(cr);
  SetSource(cr, widget, "quarzel_face");
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  DrawBevel(widget, cr, line, 0, 0, w, h, panel.BevelOuter());
  DrawBevel(widget, cr, line, line, line, w - 2 * line, h - 2 * line, panel.BevelInner());
  // A value the arrow keys moved to shows it, as a focused button does.
  const int inside = 2 * line;  // within both bevels
  if (gtk_widget_has_visible_focus(widget)) {
    gtk_render_focus(gtk_widget_get_style_context(widget), cr, inside, inside, w - 2 * inside,
                     h - 2 * inside);
  }
  if (!panel.Caption().empty() && w > 2 * inside && h > 2 * inside) {
    cairo_rectangle(cr, inside, inside, w - 2 * inside, h - 2 * inside);
    cairo_clip(cr);
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, panel.Caption().c_str());
    PangoFontDescription* font = FontDescription(panel.Font(), scale.factor);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    GdkRGBA colour;
    gtk_style_context_get_color(gtk_widget_get_style_context(widget),
                                gtk_widget_get_state_flags(widget), &colour);
    gdk_cairo_set_source_rgba(cr, &colour);
    cairo_move_to(cr, (w - tw) / 2, (h - th) / 2);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
  }
  cairo_restore(cr);
  return FALSE;  // then the children
}

// A picture at its top-left corner, clipped to its bounds; where the display
// or the form's scale enlarges the window, scaled smoothly with it.
struct Picture {
  cairo_surface_t* surface = nullptr;
  Place place;
  double factor = 1;  // the form's scale
};

cairo_surface_t* PictureSurface(const TBitmap& bitmap) {
  if (bitmap.Width <= 0 || bitmap.Height <= 0 ||
      bitmap.Pixels.size() < static_cast<size_t>(bitmap.Width) * bitmap.Height) {
    return nullptr;
  }
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, bitmap.Width, bitmap.Height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int row = 0; row < bitmap.Height; ++row) {
    auto* line = reinterpret_cast<uint32_t*>(data + row * stride);
    for (int column = 0; column < bitmap.Width; ++column) {
      const uint16_t pixel = bitmap.Pixels[static_cast<size_t>(row) * bitmap.Width + column];
      uint32_t rgb = 0;
      for (int shift : {10, 5, 0}) {
        const uint32_t five = pixel >> shift & 31;
        rgb = rgb << 8 | (five << 3 | five >> 2);
      }
      line[column] = rgb;
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

gboolean DrawPicture(GtkWidget*, cairo_t* cr, gpointer data) {
  const auto& picture = *static_cast<const Picture*>(data);
  if (!picture.surface) return FALSE;
  cairo_scale(cr, picture.factor, picture.factor);
  cairo_set_source_surface(cr, picture.surface, -picture.place.shiftX, -picture.place.shiftY);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  return FALSE;
}

void FreePicture(gpointer data, GClosure*) {
  auto* picture = static_cast<Picture*>(data);
  if (picture->surface) cairo_surface_destroy(picture->surface);
  delete picture;
}

void SetRole(GtkWidget* widget, AtkRole role, const std::string* name) {
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  atk_object_set_role(accessible, role);
  if (name) atk_object_set_name(accessible, name->c_str());
}

// Runs the main loop until it has had nothing to do for a few milliseconds,
// or until `deadline`: time for the accessibility bridge's exchanges with the
// screen readers' registry, which come and go within it on a working desktop.
void Settle(std::chrono::steady_clock::time_point deadline) {
  constexpr guint kQuietMilliseconds = 5;
  while (std::chrono::steady_clock::now() < deadline) {
    RunPendingEvents();
    bool quiet = false;
    const guint timer = g_timeout_add(
        kQuietMilliseconds,
        [](gpointer data) -> gboolean {
          *static_cast<bool*>(data) = true;
          return G_SOURCE_REMOVE;
        },
        &quiet);
    g_main_context_iteration(nullptr, TRUE);
    if (quiet) return;
    g_source_remove(timer);
  }
}

class GtkRenderer;
GtkRenderer& TheRenderer();

class GtkRenderer : public Renderer {
 public:
  void ShowForm(TForm& form) override {
    Window& window = Realise(form);
    GtkWidget* widget = window.widget;
    std::erase(shown_, widget);
    shown_.push_back(widget);
    if (gtk_widget_get_visible(widget)) {
      gtk_window_present(GTK_WINDOW(widget));
      return;
    }
    // A form that opens has its first button focused, as a dialog does.
    const std::vector<TButton*> focusOrder = form.FocusOrder();
    if (!focusOrder.empty()) {
      // A button placed after the form was first shown has no widget.
      if (auto found = widgets_.find(focusOrder.front()); found != widgets_.end()) {
        gtk_window_set_focus(GTK_WINDOW(widget), found->second.widget);
      }
    }
    if (!bridgeStarted_) {
      // The accessibility bridge drops every event until the screen readers'
      // registry has told it who listens (an exchange the toolkit's start set
      // going): without this the first window would go unannounced.
      Settle(std::chrono::steady_clock::now() + kBridgeStart);
      bridgeStarted_ = true;
    }
    gtk_widget_show(widget);
    // The focused button shows it from the start, not only once a key is used.
    gtk_window_set_focus_visible(GTK_WINDOW(widget), TRUE);
  }

  void HideForm(TForm& form) override {
    auto found = windows_.find(&form);
    if (found == windows_.end()) return;
    std::erase(shown_, found->second.widget);
    gtk_widget_hide(found->second.widget);
  }

  void PaintForm(TForm& form) override {
    auto found = windows_.find(&form);
    if (found == windows_.end() || !gtk_widget_get_visible(found->second.widget)) return;
    Window& window = found->second;
    window.drawn = false;
    gtk_widget_queue_draw(window.widget);
    // Drawing before the window is mapped would be lost; a display that never
    // maps it must not hang the program either.
    const auto deadline = std::chrono::steady_clock::now() + kPaintDeadline;
    const guint tick = g_timeout_add(
        kPaintTickMilliseconds, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    // Whatever the loop runs may destroy the form, and its window with it:
    // ask whether it is still there before anything of it is read.
    while (windows_.count(&form) && !(gtk_widget_get_mapped(window.widget) && window.drawn) &&
           std::chrono::steady_clock::now() < deadline) {
      g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(tick);
    // A form is painted before the program goes busy: what its showing told
    // screen readers goes out now, not once the program is back.
    RunPendingEvents();
    GdkDisplay* display = gdk_display_get_default();
    gdk_display_flush(display);
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) gdk_display_sync(display);
#endif
  }

  void FormDestroyed(TForm& form) override {
    auto found = windows_.find(&form);
    if (found == windows_.end()) return;
    std::erase_if(widgets_, [&](const auto& entry) { return entry.second.form == &form; });
    GtkWidget* widget = found->second.widget;
    std::erase(shown_, widget);
    // The window's handlers point at its entry: the entry goes after them.
    gtk_widget_destroy(widget);
    windows_.erase(found);
    const std::lock_guard lock(shared_);
    realised_.erase(&form);
    gdk_display_flush(gdk_display_get_default());
  }

  void ControlChanged(TControl& control) override {
    if (auto* form = dynamic_cast<TForm*>(&control)) {
      if (auto found = windows_.find(form); found != windows_.end()) {
        gtk_window_set_title(GTK_WINDOW(found->second.widget), form->Caption().c_str());
      }
      return;
    }
    auto found = widgets_.find(&control);
    if (found == widgets_.end()) return;
    Entry& entry = found->second;
    Follow(control, entry);
  }

  void ControlDestroyed(TControl& control) override {
    auto found = widgets_.find(&control);
    if (found == widgets_.end()) return;
    GtkWidget* widget = found->second.widget;
    widgets_.erase(found);
    // A panel's widget takes its children's widgets with it, while the
    // children themselves may live on.
    std::erase_if(widgets_, [&](const auto& entry) {
      return gtk_widget_is_ancestor(entry.second.widget, widget);
    });
    gtk_widget_destroy(widget);
  }

  // A notification inside the window, unseen, shown again with each text:
  // screen readers speak a notification that shows, whatever has the focus.
  void Announce(TForm& form, const std::string& text) override {
    auto found = windows_.find(&form);
    if (found == windows_.end() || text.empty()) return;
    GtkWidget* notice = found->second.notice;
    gtk_widget_hide(notice);
    atk_object_set_name(gtk_widget_get_accessible(notice), text.c_str());
    gtk_widget_show(notice);
  }

  // Up and Down move through the form's facts, from a button to the first.
  gboolean Arrow(TForm& form, const GdkEventKey* key) {
    const bool down = key->keyval == GDK_KEY_Down || key->keyval == GDK_KEY_KP_Down;
    const bool up = key->keyval == GDK_KEY_Up || key->keyval == GDK_KEY_KP_Up;
    if ((!down && !up) || (key->state & gtk_accelerator_get_default_mod_mask())) return FALSE;
    auto window = windows_.find(&form);
    if (window == windows_.end()) return FALSE;
    std::vector<GtkWidget*> facts;
    for (TControl* fact : form.Facts()) {
      auto found = widgets_.find(fact);
      // An empty value has nothing to say, as in FactsText.
      if (found != widgets_.end() && !fact->Caption().empty() &&
          gtk_widget_is_visible(found->second.widget)) {
        facts.push_back(found->second.widget);
      }
    }
    if (facts.empty()) return FALSE;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window->second.widget));
    const auto at = std::find(facts.begin(), facts.end(), focus);
    size_t next = 0;
    if (at != facts.end()) {
      const size_t here = static_cast<size_t>(at - facts.begin());
      if ((up && here == 0) || (down && here + 1 == facts.size())) return TRUE;  // at an end
      next = up ? here - 1 : here + 1;
    }
    gtk_widget_grab_focus(facts[next]);
    gtk_window_set_focus_visible(GTK_WINDOW(window->second.widget), TRUE);
    return TRUE;
  }

  // The work runs on a thread of its own while this one, the windows'
  // thread, goes on handling events: painting, and answering screen readers,
  // which wait for every answer they ask of a program and speak for no other
  // program meanwhile. What the work asks of the renderer is done here, on
  // this thread (see WindowThreadRenderer).
  void RunResponsive(const std::function<void()>& work) override {
    std::atomic<bool> done = false;
    std::exception_ptr error;
    std::thread worker([&] {
      try {
        work();
      } catch (...) {
        error = std::current_exception();
      }
      done = true;
      g_main_context_wakeup(nullptr);
    });
    while (!done) g_main_context_iteration(nullptr, TRUE);
    worker.join();
    if (error) std::rethrow_exception(error);
  }

  void RunMessageLoop(const std::function<bool()>& done) override {
    while (!done() && !shown_.empty()) gtk_main_iteration();
  }

  TSize MeasureText(const std::string& text, const TFont& font) override {
    // An auto-sized label is measured at each change of its caption or font,
    // most of them with the same few texts (the empty caption it starts
    // with); a text's size in a font does not change while the program runs.
    if (std::optional<TSize> known = Measured(text, font)) return *known;
    if (!measurer_) {
      measurer_ = gtk_label_new(nullptr);
      g_object_ref_sink(measurer_);
    }
    // Measured as the larger text that the desktop's text scale shows, and
    // told in the forms' design, so that the text fits the control scaled
    // with it.
    const double factor = TextScale();
    PangoLayout* layout = gtk_widget_create_pango_layout(measurer_, text.c_str());
    PangoFontDescription* description = FontDescription(font, factor);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    const TSize size{static_cast<int>(std::ceil(w / factor)),
                     static_cast<int>(std::ceil(h / factor))};
    const std::lock_guard lock(shared_);
    return measured_[std::make_tuple(font.Name, font.Size, font.Bold, text)] = size;
  }

  // What any thread may ask without going to the windows' thread: a text's
  // size measured before, and whether a form has a window.
  std::optional<TSize> Measured(const std::string& text, const TFont& font) {
    const std::lock_guard lock(shared_);
    auto known = measured_.find(std::make_tuple(font.Name, font.Size, font.Bold, text));
    if (known == measured_.end()) return std::nullopt;
    return known->second;
  }
  bool HasWindow(const TForm* form) {
    const std::lock_guard lock(shared_);
    return form && realised_.count(form);
  }

  // X11 and Wayland list each window under its own title; there is no
  // application window to caption.
  void TitleChanged(const std::string&) override {}

  // Tab and Shift+Tab go round the buttons in their tab order, from the last
  // back to the first, as in a dialog.
  gboolean Tab(TForm& form, const GdkEventKey* key) {
    const bool forward = key->keyval == GDK_KEY_Tab || key->keyval == GDK_KEY_KP_Tab;
    const bool backward = key->keyval == GDK_KEY_ISO_Left_Tab;
    const auto modifiers = key->state & gtk_accelerator_get_default_mod_mask();
    if ((!forward && !backward) || (modifiers & ~GDK_SHIFT_MASK)) return FALSE;
    auto window = windows_.find(&form);
    if (window == windows_.end()) return FALSE;
    std::vector<GtkWidget*> order;
    for (TButton* button : form.FocusOrder()) {
      auto found = widgets_.find(button);
      if (found != widgets_.end() && gtk_widget_is_sensitive(found->second.widget) &&
          gtk_widget_is_visible(found->second.widget)) {
        order.push_back(found->second.widget);
      }
    }
    if (order.empty()) return FALSE;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window->second.widget));
    const auto at = std::find(order.begin(), order.end(), focus);
    const bool back = backward || (modifiers & GDK_SHIFT_MASK);
    size_t next = 0;
    if (at == order.end()) {
      next = back ? order.size() - 1 : 0;
    } else {
      const size_t here = static_cast<size_t>(at - order.begin());
      next = back ? (here + order.size() - 1) % order.size() : (here + 1) % order.size();
    }
    gtk_widget_grab_focus(order[next]);
    gtk_window_set_focus_visible(GTK_WINDOW(window->second.widget), TRUE);
    return TRUE;
  }

  GtkWindow* Asking() const {
    for (GtkWidget* widget : shown_) {
      if (gtk_window_is_active(GTK_WINDOW(widget))) return GTK_WINDOW(widget);
    }
    return shown_.empty() ? nullptr : GTK_WINDOW(shown_.back());
  }

  Scale FormScale(TForm* form) const {
    auto found = windows_.find(form);
    return found == windows_.end() ? Scale{} : found->second.scale;
  }

  bool StayOnTopShown() const {
    for (const auto& [form, window] : windows_) {
      if (form->FormStyle() == TFormStyle::fsStayOnTop && gtk_widget_get_visible(window.widget)) {
        return true;
      }
    }
    return false;
  }

 private:
  struct Window {
    GtkWidget* widget = nullptr;
    Scale scale;  // how much larger than designed it is shown
    bool drawn = false;
    GtkWidget* notice = nullptr;  // what Announce tells screen readers through
    bool opened = false;          // whether the window has been active yet
  };
  struct Entry {
    GtkWidget* widget;
    TForm* form;
    Picture* picture = nullptr;
  };

  // A form's window, made the first time it is shown.
  Window& Realise(TForm& form) {
    if (auto found = windows_.find(&form); found != windows_.end()) return found->second;
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    Window& window = windows_[&form];
    window.widget = widget;
    window.scale = FitScale(form, gtk_widget_get_display(widget));
    {
      const std::lock_guard lock(shared_);
      realised_.insert(&form);
    }
    GtkWindow* gtkWindow = GTK_WINDOW(widget);
    gtk_window_set_title(gtkWindow, form.Caption().c_str());
    gtk_window_set_resizable(gtkWindow, FALSE);
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    gtk_style_context_add_class(style, "quarzel-form");
    if (form.Color() == TColor::clWhite) gtk_style_context_add_class(style, "quarzel-white");
    Fill(form, window);
    Position(form, gtkWindow, window.scale);
    Decorate(form, gtkWindow);
    Connect(form, window);
    return window;
  }

  // The form's controls in the window, each labelled by its caption, the
  // facts focusable, and the notice that Announce shows.
  void Fill(TForm& form, Window& window) {
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, window.scale(form.Width()), window.scale(form.Height()));
    gtk_container_add(GTK_CONTAINER(window.widget), fixed);
    AddChildren(form, form, fixed);
    Relate(form);
    for (TControl* fact : form.Facts()) {
      if (auto found = widgets_.find(fact); found != widgets_.end()) {
        gtk_widget_set_can_focus(found->second.widget, TRUE);
      }
    }
    window.notice = gtk_label_new(nullptr);
    gtk_widget_set_no_show_all(window.notice, TRUE);
    AtkObject* notice = gtk_widget_get_accessible(window.notice);
    atk_object_set_role(notice, ATK_ROLE_NOTIFICATION);
    // ATK tells no one of an object's first name: without this empty one,
    // the first announcement would reach screen readers that keep names
    // from events as an empty notification.
    atk_object_set_name(notice, "");
    gtk_fixed_put(GTK_FIXED(fixed), window.notice, 0, 0);
    gtk_widget_show_all(fixed);
  }

  // How much larger than designed a form is shown: as much as the desktop's
  // text is (see TextScale), or as much as still fits the work area of the
  // screen where that would not; never smaller than designed.
  static Scale FitScale(const TForm& form, GdkDisplay* display) {
    double factor = TextScale();
    GdkMonitor* monitor = WindowsMonitor(display);
    if (factor > 1 && monitor && form.Width() > 0 && form.Height() > 0) {
      GdkRectangle work;
      gdk_monitor_get_workarea(monitor, &work);
      factor = std::min({factor, static_cast<double>(work.width) / form.Width(),
                         static_cast<double>(work.height) / form.Height()});
    }
    return Scale::Of(std::max(1.0, factor));
  }

  // Where the window opens: its designed place, or the middle of the screen;
  // a form shown larger than designed, within the work area.
  static void Position(const TForm& form, GtkWindow* gtkWindow, const Scale& scale) {
    int x = scale(form.Left()), y = scale(form.Top());
    const int width = scale(form.Width()), height = scale(form.Height());
    GdkMonitor* monitor = WindowsMonitor(gtk_widget_get_display(GTK_WIDGET(gtkWindow)));
    if (form.Position() == TPosition::poScreenCenter && monitor) {
      GdkRectangle area;
      gdk_monitor_get_geometry(monitor, &area);
      x = area.x + (area.width - width) / 2;
      y = area.y + (area.height - height) / 2;
    } else if (scale.factor > 1 && monitor) {
      GdkRectangle work;
      gdk_monitor_get_workarea(monitor, &work);
      x = std::max(work.x, std::min(x, work.x + work.width - width));
      y = std::max(work.y, std::min(y, work.y + work.height - height));
    }
    // Where the display lets a program place its windows (X11); on Wayland
    // the compositor places them.
    gtk_window_move(gtkWindow, x, y);
  }

  // What the window manager is asked for: staying on top, a splash window's
  // kind, the border icons.
  static void Decorate(const TForm& form, GtkWindow* gtkWindow) {
    const bool stayOnTop = form.FormStyle() == TFormStyle::fsStayOnTop;
    const bool borderIcons = (form.BorderIcons() & biSystemMenu) != 0;
    if (stayOnTop) gtk_window_set_keep_above(gtkWindow, TRUE);
    // A form that stays on top and cannot be closed, moved back or minimised
    // is a splash window: shown while the program starts, never listed.
    if (stayOnTop && !borderIcons) {
      gtk_window_set_type_hint(gtkWindow, GDK_WINDOW_TYPE_HINT_SPLASHSCREEN);
      gtk_window_set_skip_taskbar_hint(gtkWindow, TRUE);
      gtk_window_set_skip_pager_hint(gtkWindow, TRUE);
    }
    if (!borderIcons) {
      // A title bar without system menu or boxes; the window can be moved.
      gtk_widget_realize(GTK_WIDGET(gtkWindow));
      GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(gtkWindow));
      gdk_window_set_decorations(gdkWindow,
                                 static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE));
      gdk_window_set_functions(gdkWindow, GDK_FUNC_MOVE);
    }
  }

  // The window's events: closing, keys, painting, and its first activation.
  static void Connect(TForm& form, Window& window) {
    GtkWidget* widget = window.widget;
    g_signal_connect(widget, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) {
                       // A form without a system menu has no way to be closed
                       // by the user.
                       auto& asked = *static_cast<TForm*>(data);
                       if (asked.BorderIcons() & biSystemMenu) asked.Close();
                       return TRUE;
                     }),
                     &form);
    g_signal_connect(widget, "key-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventKey* key, gpointer data) {
                       auto& form = *static_cast<TForm*>(data);
                       return TheRenderer().Tab(form, key) || TheRenderer().Arrow(form, key);
                     }),
                     &form);
    g_signal_connect_after(widget, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) {
                             static_cast<Window*>(data)->drawn = true;
                             return FALSE;
                           }),
                           &window);
    // A form with facts tells them once it first opens, as a dialog's text
    // is read when it opens: after what the opening itself tells, which
    // comes in a burst that a busy screen reader thins out.
    g_signal_connect(widget, "notify::is-active",
                     G_CALLBACK(+[](GtkWidget* active, GParamSpec*, gpointer data) {
                       auto& form = *static_cast<TForm*>(data);
                       auto& window = TheRenderer().windows_.at(&form);
                       if (window.opened || !gtk_window_is_active(GTK_WINDOW(active))) return;
                       window.opened = true;
                       g_timeout_add(kFactsAfterOpening, TellFacts, &form);
                     }),
                     &form);
  }

  static gboolean TellFacts(gpointer data) {
    auto* form = static_cast<TForm*>(data);
    // The form may have gone meanwhile.
    if (TheRenderer().windows_.count(form)) TheRenderer().Announce(*form, form->FactsText());
    return G_SOURCE_REMOVE;
  }

  void AddChildren(TForm& form, const TWinControl& parent, GtkWidget* fixed) {
    for (TControl* control : parent.ControlsInMakingOrder()) {
      Entry entry = CreateWidget(form, *control);
      widgets_[control] = entry;
      // Tools that read the tree find each control by its name.
      atk_object_set_accessible_id(gtk_widget_get_accessible(entry.widget),
                                   control->Name().c_str());
      const Place place = OnScreen(*control, windows_.at(&form).scale);
      gtk_fixed_put(GTK_FIXED(fixed), entry.widget, place.x, place.y);
      Follow(*control, widgets_[control]);
    }
  }

  Entry CreateWidget(TForm& form, TControl& control) {
    if (dynamic_cast<TLabel*>(&control)) {
      GtkWidget* widget = NewLabel();
      gtk_label_set_yalign(GTK_LABEL(widget), 0);
      return {widget, &form};
    }
    if (auto* button = dynamic_cast<TButton*>(&control)) {
      GtkWidget* widget = gtk_button_new_with_label("");
      gtk_style_context_add_class(gtk_widget_get_style_context(widget), "quarzel-button");
      g_signal_connect(widget, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                         static_cast<TButton*>(data)->Click();
                       }),
                       button);
      return {widget, &form};
    }
    if (auto* image = dynamic_cast<TImage*>(&control)) {
      GtkWidget* widget = gtk_drawing_area_new();
      const Scale& scale = windows_.at(&form).scale;
      auto* picture =
          new Picture{PictureSurface(image->Picture()), OnScreen(*image, scale), scale.factor};
      g_signal_connect_data(widget, "draw", G_CALLBACK(DrawPicture), picture, FreePicture,
                            GConnectFlags(0));
      SetRole(widget, ATK_ROLE_FILLER, nullptr);
      return {widget, &form, picture};
    }
    if (auto* panel = dynamic_cast<TPanel*>(&control)) {
      GtkWidget* widget = gtk_fixed_new();
      g_signal_connect(widget, "draw", G_CALLBACK(DrawPanel), panel);
      // A panel that shows a value is read as the label it is, after its
      // caption; one that holds other controls, as the group it is.
      SetRole(widget, panel->ControlCount() ? ATK_ROLE_PANEL : ATK_ROLE_LABEL, &panel->Caption());
      AddChildren(form, *panel, widget);
      return {widget, &form};
    }
    GtkWidget* widget = gtk_drawing_area_new();
    SetRole(widget, ATK_ROLE_FILLER, nullptr);
    return {widget, &form};
  }

  // Follows the state of a control: its place, size, caption, font and
  // enabled state.
  void Follow(TControl& control, Entry& entry) {
    GtkWidget* widget = entry.widget;
    const Scale& scale = windows_.at(entry.form).scale;
    const Place place = OnScreen(control, scale);
    if (GtkWidget* parent = gtk_widget_get_parent(widget); parent && GTK_IS_FIXED(parent)) {
      gtk_fixed_move(GTK_FIXED(parent), widget, place.x, place.y);
    }
    // A label is dimmed rather than insensitive, so that it takes the focus.
    if (!dynamic_cast<TLabel*>(&control)) gtk_widget_set_sensitive(widget, control.Enabled());
    if (auto* label = dynamic_cast<TLabel*>(&control)) {
      SetDimmed(widget, !control.Enabled(),
                label->FocusControl().empty() && !entry.form->CaptionLabel(control));
      FollowLabel(GTK_LABEL(widget), *label, scale);
      SetSize(widget, control, scale);
    } else if (dynamic_cast<TButton*>(&control)) {
      gtk_button_set_label(GTK_BUTTON(widget), control.Caption().c_str());
      SetFont(GTK_LABEL(gtk_bin_get_child(GTK_BIN(widget))), control.Font(), scale);
      SetSize(widget, control, scale);
    } else {
      if (entry.picture) entry.picture->place = place;
      gtk_widget_set_size_request(widget, place.width, place.height);
      if (dynamic_cast<TPanel*>(&control)) {
        atk_object_set_name(gtk_widget_get_accessible(widget), control.Caption().c_str());
      }
      gtk_widget_queue_draw(widget);
    }
  }

  // A label that captions a control is its label for screen readers: they
  // say "Vendor, AuthenticAMD".
  void Relate(TForm& form) {
    for (const auto& [control, entry] : widgets_) {
      auto* label = dynamic_cast<TLabel*>(control);
      if (!label || entry.form != &form || label->FocusControl().empty()) continue;
      auto* target = FindAs<TControl>(form, label->FocusControl());
      auto found = target ? widgets_.find(target) : widgets_.end();
      if (found == widgets_.end()) continue;
      AtkObject* caption = gtk_widget_get_accessible(entry.widget);
      AtkObject* value = gtk_widget_get_accessible(found->second.widget);
      atk_object_add_relationship(caption, ATK_RELATION_LABEL_FOR, value);
      atk_object_add_relationship(value, ATK_RELATION_LABELLED_BY, caption);
    }
  }

  std::map<TForm*, Window> windows_;
  std::map<TControl*, Entry> widgets_;
  std::vector<GtkWidget*> shown_;  // the shown forms' windows, the last shown last
  bool bridgeStarted_ = false;     // whether the accessibility bridge had its start
  GtkWidget* measurer_ = nullptr;
  std::mutex shared_;  // guards the two below, which any thread may read
  std::map<std::tuple<std::string, int, bool, std::string>, TSize> measured_;  // by font, text
  std::set<const TForm*> realised_;  // the forms that have a window
};

GtkRenderer& TheRenderer() {
  static GtkRenderer renderer;
  return renderer;
}

Scale ScaleOf(TControl& control) { return TheRenderer().FormScale(control.ParentForm()); }

// The renderer as the forms see it: a call from the work of RunResponsive,
// which runs on a thread of its own, is done on the windows' thread.
class WindowThreadRenderer : public Renderer {
 public:
  void ShowForm(TForm& form) override {
    OnWindowThread([&] { TheRenderer().ShowForm(form); });
  }
  void HideForm(TForm& form) override {
    OnWindowThread([&] { TheRenderer().HideForm(form); });
  }
  void PaintForm(TForm& form) override {
    OnWindowThread([&] { TheRenderer().PaintForm(form); });
  }
  void FormDestroyed(TForm& form) override {
    OnWindowThread([&] { TheRenderer().FormDestroyed(form); });
  }
  // A form being built by the work of RunResponsive has no window yet: the
  // changes of its controls, and texts measured before, need not wait for
  // the windows' thread.
  void ControlChanged(TControl& control) override {
    if (!TheRenderer().HasWindow(control.ParentForm())) return;
    OnWindowThread([&] { TheRenderer().ControlChanged(control); });
  }
  void ControlDestroyed(TControl& control) override {
    OnWindowThread([&] { TheRenderer().ControlDestroyed(control); });
  }
  void RunMessageLoop(const std::function<bool()>& done) override {
    TheRenderer().RunMessageLoop(done);
  }
  TSize MeasureText(const std::string& text, const TFont& font) override {
    if (std::optional<TSize> known = TheRenderer().Measured(text, font)) return *known;
    TSize size;
    OnWindowThread([&] { size = TheRenderer().MeasureText(text, font); });
    return size;
  }
  void TitleChanged(const std::string& title) override {
    OnWindowThread([&] { TheRenderer().TitleChanged(title); });
  }
  void RunResponsive(const std::function<void()>& work) override {
    TheRenderer().RunResponsive(work);
  }
  void Announce(TForm& form, const std::string& text) override {
    OnWindowThread([&] { TheRenderer().Announce(form, text); });
  }
};

}  // namespace

Renderer& FormRenderer() {
  static WindowThreadRenderer renderer;
  return renderer;
}

GtkWindow* AskingWindow() { return TheRenderer().Asking(); }

bool StayOnTopFormShown() { return TheRenderer().StayOnTopShown(); }

}  // namespace quarzel::gtk
