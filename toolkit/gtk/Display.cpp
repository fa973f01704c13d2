// Opening the display: GTK on X11, or on Wayland where the session is one.

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/HostMachine.h"
#include "toolkit/gtk/Internal.h"

#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <unistd.h>
#endif

// The desktop icon, rendered for the windows at build time
// (cmake/WindowIcon.cpp.in).
extern "C" const unsigned char quarzel_window_icon[];

namespace quarzel {

namespace gtk {

void RunPendingEvents() {
  // Bounded, in case a source were ready again every time.
  for (int i = 0; i < 1000 && g_main_context_pending(nullptr); ++i) {
    g_main_context_iteration(nullptr, FALSE);
  }
}

namespace {

std::thread::id windowThread;

}  // namespace

GdkMonitor* WindowsMonitor(GdkDisplay* display) {
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  return monitor;
}

void OnWindowThread(const std::function<void()>& work) {
  if (std::this_thread::get_id() == windowThread) {
    work();
    return;
  }
  struct Call {
    explicit Call(const std::function<void()>& work) : work(work) {}
    const std::function<void()>& work;
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    std::exception_ptr error;
  } call(work);
  // A source of the main loop's own: g_main_context_invoke would run the work
  // right here whenever the windows' thread is between two iterations.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        auto& call = *static_cast<Call*>(data);
        try {
          call.work();
        } catch (...) {
          call.error = std::current_exception();
        }
        const std::lock_guard lock(call.mutex);
        call.done = true;
        call.ran.notify_one();
        return G_SOURCE_REMOVE;
      },
      &call, nullptr);
  g_source_attach(source, nullptr);
  g_source_unref(source);
  std::unique_lock lock(call.mutex);
  call.ran.wait(lock, [&] { return call.done; });
  if (call.error) std::rethrow_exception(call.error);
}

}  // namespace gtk

namespace {

// Says in one line why no display could be opened, and ends the program.
[[noreturn]] void NoDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (x && *x) {
    std::fprintf(stderr, "quarzel: cannot open the X display \"%s\"\n", x);
  } else if (wayland && *wayland) {
    std::fprintf(stderr, "quarzel: cannot open the Wayland display \"%s\"\n", wayland);
  } else {
    std::fprintf(stderr, "quarzel: cannot open an X display: DISPLAY is not set\n");
  }
  std::exit(1);
}

// Bits per pixel as the display stores them: depths of 24 bits are kept in
// 32, as every current X server and compositor does.
int BitsPerPixel(int depth) {
  if (depth > 16) return 32;
  if (depth > 8) return 16;
  return depth;
}

// The screen the windows open on, in device pixels.
DisplayFacts ScreenFacts(GdkDisplay* display) {
  GdkMonitor* monitor = gtk::WindowsMonitor(display);
  DisplayFacts facts;
  if (monitor) {
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    facts.width = area.width * scale;
    facts.height = area.height * scale;
  }
  GdkVisual* visual = gdk_screen_get_system_visual(gdk_display_get_default_screen(display));
  facts.bitsPerPixel = BitsPerPixel(visual ? gdk_visual_get_depth(visual) : 24);
  return facts;
}

#ifdef GDK_WINDOWING_X11
// The X server gone (shut down, or its connection broken) while the program
// waits or measures: said in one line, as a display that cannot be opened
// is, and the program ends; no file of its own is open while it talks to the
// server. GDK's own handler ends it without a word.
int XServerGone(Display* x) {
  std::fprintf(stderr, "quarzel: lost the connection to the X display \"%s\"\n", DisplayString(x));
  _exit(1);
}
#endif

}  // namespace

void StartToolkit() {
  // The windows' class is "Quarzel", as the desktop entry expects.
  g_set_prgname("quarzel");
  gtk::LeaveAHungAccessibilityBus();
  gtk::windowThread = std::this_thread::get_id();
  if (!gtk_init_check(nullptr, nullptr)) NoDisplay();
  GdkDisplay* display = gdk_display_get_default();
  if (!display) NoDisplay();
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) XSetIOErrorHandler(XServerGone);
#endif
  // The font map reads the system's font configuration in a thread of its
  // own, and the first text measured waits for it. Started now, that reading
  // runs while the theme loads and the splash window (a picture, no text)
  // goes up, instead of after the splash, before the main window's layout.
  pango_cairo_font_map_get_default();
  // The accessibility bridge registers with the screen readers' registry from
  // the main loop, in two exchanges one after the other. The first goes out
  // now and is answered while the theme loads, the second after it, so that
  // the bridge is about ready when the first window shows (see ShowForm).
  gtk::RunPendingEvents();

  // Every window carries the program's icon, as its menu entry does.
  GdkPixbuf* icon = gdk_pixbuf_new_from_data(quarzel_window_icon, GDK_COLORSPACE_RGB, TRUE, 8,
                                             QUARZEL_WINDOW_ICON_SIZE, QUARZEL_WINDOW_ICON_SIZE,
                                             QUARZEL_WINDOW_ICON_SIZE * 4, nullptr, nullptr);
  gtk_window_set_default_icon(icon);
  g_object_unref(icon);

  gtk::InstallStyle();
  gtk::RunPendingEvents();  // the bridge's second exchange
  TheHost().SetDisplayFacts(ScreenFacts(display));
  TheHost().SetMessageBoxPresenter(gtk::ShowMessageBox);
  SetRenderer(&gtk::FormRenderer());
}

}  // namespace quarzel
