/* What the end-to-end tests need of the X server beyond xdotool and xprop.
 *
 *   xprobe watch [stamped]
 *                        logs every top-level window that is mapped, unmapped
 *                        or destroyed, one line each, in the server's order.
 *                        A mapped window's title, geometry, size hints and
 *                        window-manager hints are read while the server is
 *                        grabbed, so a window that is up only for a moment is
 *                        still described as it was when it appeared.
 *                        "stamped": each line begins with the wall-clock time
 *                        the event arrived, in microseconds since 1970.
 *   xprobe close ID      asks window ID to close, as a window manager's close
 *                        box does (WM_DELETE_WINDOW).
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int ignore_errors(Display *display, XErrorEvent *error) {
  (void)display;
  (void)error;
  return 0;
}

static void print_title(Display *display, Window window) {
  char *name = NULL;
  if (XFetchName(display, window, &name) && name) {
    printf(" title=\"%s\"", name);
    XFree(name);
  } else {
    printf(" title=\"\"");
  }
}

static void print_geometry(Display *display, Window window) {
  Window root, child;
  int x, y, rx = 0, ry = 0;
  unsigned width, height, border, depth;
  if (!XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth)) return;
  XTranslateCoordinates(display, window, root, 0, 0, &rx, &ry, &child);
  printf(" x=%d y=%d width=%u height=%u", rx, ry, width, height);
}

static void print_size_hints(Display *display, Window window) {
  XSizeHints hints;
  long supplied = 0;
  if (!XGetWMNormalHints(display, window, &hints, &supplied)) return;
  if (hints.flags & PMinSize) printf(" min=%dx%d", hints.min_width, hints.min_height);
  if (hints.flags & PMaxSize) printf(" max=%dx%d", hints.max_width, hints.max_height);
}

/* An atom list property as " field=NAME,NAME". */
static void print_atoms(Display *display, Window window, const char *field, const char *property) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = NULL;
  Atom state = XInternAtom(display, property, False);
  printf(" %s=", field);
  if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    for (unsigned long i = 0; i < count; ++i) {
      char *name = XGetAtomName(display, ((Atom *)data)[i]);
      printf("%s%s", i ? "," : "", name ? name : "?");
      if (name) XFree(name);
    }
    XFree(data);
  }
}

static void print_motif(Display *display, Window window) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = NULL;
  Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  if (XGetWindowProperty(display, window, motif, 0, 5, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) == Success &&
      data) {
    const long *hints = (const long *)data;
    if (count >= 3) printf(" motif=%ld,%ld,%ld", hints[0], hints[1], hints[2]);
    XFree(data);
  }
}

static void print_stamp(void) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  printf("%lld ", (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000);
}

static int watch(Display *display, int stamped) {
  XSetErrorHandler(ignore_errors);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (stamped &&
        (event.type == MapNotify || event.type == UnmapNotify || event.type == DestroyNotify)) {
      print_stamp();
    }
    switch (event.type) {
      case MapNotify:
        XGrabServer(display);
        printf("map %lu", event.xmap.window);
        print_title(display, event.xmap.window);
        print_geometry(display, event.xmap.window);
        print_size_hints(display, event.xmap.window);
        print_atoms(display, event.xmap.window, "state", "_NET_WM_STATE");
        print_atoms(display, event.xmap.window, "type", "_NET_WM_WINDOW_TYPE");
        print_motif(display, event.xmap.window);
        printf("\n");
        XUngrabServer(display);
        break;
      case UnmapNotify:
        printf("unmap %lu\n", event.xunmap.window);
        break;
      case DestroyNotify:
        printf("destroy %lu\n", event.xdestroywindow.window);
        break;
      default:
        continue;
    }
    fflush(stdout);
  }
}

static int close_window(Display *display, Window window) {
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

int main(int argc, char **argv) {
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "xprobe: cannot open the X display\n");
    return 2;
  }
  if (argc == 2 && strcmp(argv[1], "watch") == 0) return watch(display, 0);
  if (argc == 3 && strcmp(argv[1], "watch") == 0 && strcmp(argv[2], "stamped") == 0) {
    return watch(display, 1);
  }
  if (argc == 3 && strcmp(argv[1], "close") == 0) {
    return close_window(display, (Window)strtoul(argv[2], NULL, 0));
  }
  fprintf(stderr, "usage: xprobe watch [stamped] | xprobe close WINDOW\n");
  return 2;
}
