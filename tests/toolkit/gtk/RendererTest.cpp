// The GTK renderer on a private X server: what a form shows follows the
// captions and enabled states of its controls, and message boxes belong to
// the window that asked.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Registry.h"
#include "platform/WinApi.h"
#include "platform/linux/HostFacts.h"
#include "tests/support/PrivateDisplay.h"
#include "toolkit/Forms.h"
#include "toolkit/gtk/Internal.h"

// Last: Xlib's macros would spoil the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace quarzel {
namespace {

class RendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A desktop that prefers dark themes, as many do; its settings file also
    // shows that it was read.
    char folder[] = "/tmp/quarzel-desktop-XXXXXX";
    desktop_ = mkdtemp(folder);
    std::filesystem::create_directories(desktop_ / "gtk-3.0");
    std::ofstream(desktop_ / "gtk-3.0" / "settings.ini")
        << "[Settings]\ngtk-application-prefer-dark-theme=true\ngtk-cursor-blink-time=1234\n";
    setenv("XDG_CONFIG_HOME", desktop_.c_str(), 1);
    display_ = new test::PrivateDisplay;
    if (display_->Up()) {
      StartToolkit();
      x_ = XOpenDisplay(nullptr);
    }
  }
  static void TearDownTestSuite() {
    if (x_) XCloseDisplay(x_);
    SetRenderer(nullptr);
    delete display_;
    std::filesystem::remove_all(desktop_);
  }
  void SetUp() override {
    if (!x_) GTEST_SKIP() << "Xvfb could not be started";
    form.SetBounds(100, 100, 120, 80);
    form.SetCaption("Renderer test");
    label = PlaceControl<TLabel>(form, form, "Label", 10, 10, 0, 0, "");
    panel = PlaceControl<TPanel>(form, form, "Panel", 10, 30, 100, 20, "");
    panel->SetBevels(TBevelCut::bvLowered, TBevelCut::bvNone);
    button = PlaceControl<TButton>(form, form, "Button", 10, 54, 60, 20, "Press");
    form.Show();
    form.Update();
  }

  struct Ink {
    int black = 0;  // pixels drawn in the text colour
    int grey = 0;   // pixels of greyed text
  };

  // What the screen shows in columns `from` to `to` of a control.
  Ink InkIn(const TControl& control, int from, int to) {
    form.Update();
    const int x = form.Left() + control.Left() + (control.Parent() == panel ? panel->Left() : 0);
    const int y = form.Top() + control.Top() + (control.Parent() == panel ? panel->Top() : 0);
    XImage* image = XGetImage(x_, DefaultRootWindow(x_), x + from, y, to - from, control.Height(),
                              AllPlanes, ZPixmap);
    Ink ink;
    for (int row = 0; row < image->height; ++row) {
      for (int column = 0; column < image->width; ++column) {
        const unsigned long pixel = XGetPixel(image, column, row);
        const int r = pixel >> 16 & 255, g = pixel >> 8 & 255, b = pixel & 255;
        if (r < 60 && g < 60 && b < 60) ++ink.black;
        if (r == g && g == b && r > 110 && r < 180) ++ink.grey;
      }
    }
    XDestroyImage(image);
    return ink;
  }

  // The message box on screen while `answer` runs, once it is up.
  static GtkWindow* MessageBoxUp() {
    GList* windows = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* item = windows; item; item = item->next) {
      if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
        found = GTK_WINDOW(item->data);
      }
    }
    g_list_free(windows);
    return found;
  }

  // Shows a message box and lets `answer` look at it while it is up, until
  // `answer` says it answered it.
  int AskWith(const char* text, unsigned type, std::function<bool(GtkWindow*)> answer) {
    struct Asking {
      std::function<bool(GtkWindow*)> answer;
      bool answered = false;
    } asking{std::move(answer)};
    const guint source = g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
          auto& asking = *static_cast<Asking*>(data);
          GtkWindow* box = MessageBoxUp();
          if (!box || !asking.answer(box)) return G_SOURCE_CONTINUE;
          asking.answered = true;
          return G_SOURCE_REMOVE;
        },
        &asking);
    const int pressed = MessageBoxA(0, text, "Box caption", type);
    if (!asking.answered) g_source_remove(source);
    return pressed;
  }

  // Whether X window `window` asks the window manager for `state`.
  static bool HasState(unsigned long window, const char* state) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(x_, window, XInternAtom(x_, "_NET_WM_STATE", False), 0, 64, False,
                           XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data) {
      const Atom wanted = XInternAtom(x_, state, False);
      for (unsigned long i = 0; i < count; ++i) found |= reinterpret_cast<Atom*>(data)[i] == wanted;
      XFree(data);
    }
    return found;
  }

  static std::string BoxText(GtkWindow* box) {
    gchar* text = nullptr;
    g_object_get(box, "text", &text, nullptr);
    std::string result = text ? text : "";
    g_free(text);
    return result;
  }

  static std::filesystem::path desktop_;
  static test::PrivateDisplay* display_;
  static Display* x_;
  TForm form{nullptr};
  TLabel* label = nullptr;
  TPanel* panel = nullptr;
  TButton* button = nullptr;
};

std::filesystem::path RendererTest::desktop_;
test::PrivateDisplay* RendererTest::display_ = nullptr;
Display* RendererTest::x_ = nullptr;

// The display's settings come from the display GTK opened (800 x 600 at 24
// bits, kept in 32), in the registry's place for them.
TEST_F(RendererTest, TheDisplaySettingsAreThoseOfTheOpenDisplay) {
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_CONFIG);
  ASSERT_TRUE(registry.OpenKey("Display\\Settings", false));
  EXPECT_EQ(registry.ReadString("Resolution"), "800,600");
  EXPECT_EQ(registry.ReadString("BitsPerPixel"), "32");
}

// The forms were designed light, whatever the desktop prefers for its own
// windows (the theme is loaded once, and again only where it has to change).
TEST_F(RendererTest, ADesktopsDarkPreferenceIsTurnedOff) {
  gboolean dark = TRUE;
  int blink = 0;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark,
               "gtk-cursor-blink-time", &blink, nullptr);
  ASSERT_EQ(blink, 1234) << "the desktop's settings were not read";
  EXPECT_FALSE(dark);
}

// The colour (0xRRGGBB) the screen shows at x, y of the form.
unsigned long RendererTestPixel(Display* x, const TForm& form, int left, int top) {
  XImage* image = XGetImage(x, DefaultRootWindow(x), form.Left() + left, form.Top() + top, 1, 1,
                            AllPlanes, ZPixmap);
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

// A colour the theme names, as 0xRRGGBB.
unsigned long ThemeColour(const char* name) {
  GtkWidget* widget = gtk_label_new(nullptr);
  g_object_ref_sink(widget);
  GdkRGBA rgba{};
  EXPECT_TRUE(gtk_style_context_lookup_color(gtk_widget_get_style_context(widget), name, &rgba))
      << name;
  g_object_unref(widget);
  const auto byte = [](double part) { return static_cast<unsigned long>(std::lround(part * 255)); };
  return byte(rgba.red) << 16 | byte(rgba.green) << 8 | byte(rgba.blue);
}

// A desktop turning a high-contrast theme on gives the forms its colours (the
// form's face and a bevel); turning it off, the designed ones again.
TEST_F(RendererTest, AHighContrastThemeChosenByTheDesktopGivesTheFormsItsColours) {
  for (const char* theme : {"HighContrast", "HighContrastInverse"}) {
    if (!g_resources_get_info(("/org/gtk/libgtk/theme/" + std::string(theme) + "/gtk.css").c_str(),
                              G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr, nullptr)) {
      GTEST_SKIP() << "GTK has no theme " << theme;
    }
  }
  GtkSettings* settings = gtk_settings_get_default();
  gchar* before = nullptr;
  g_object_get(settings, "gtk-theme-name", &before, nullptr);
  struct Case {
    const char* theme;
    unsigned long face, bevel;  // 0: the theme's own
  };
  const Case cases[] = {
      {"HighContrast", 0, 0},
      {"HighContrastInverse", 0, 0},
      {before, 0xC0C0C0, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme);
    g_object_set(settings, "gtk-theme-name", c.theme, nullptr);
    form.Update();
    const unsigned long face = c.face ? c.face : ThemeColour("theme_bg_color");
    const unsigned long bevel = c.bevel ? c.bevel : ThemeColour("borders");
    EXPECT_EQ(RendererTestPixel(x_, form, 115, 5), face) << "the form's face";
    EXPECT_EQ(RendererTestPixel(x_, form, panel->Left() + 50, panel->Top() + 10), face)
        << "the panel's face";
    EXPECT_EQ(RendererTestPixel(x_, form, panel->Left() + 50, panel->Top() + panel->Height() - 1),
              bevel)
        << "the panel's lower bevel";
  }
  g_free(before);
}

TEST_F(RendererTest, ACaptionSetAfterShowingAppearsAndAShorterOneLeavesNoTrace) {
  EXPECT_EQ(InkIn(*panel, 0, panel->Width()).black, 0);

  panel->SetCaption("Windows Build 6");
  const int longText = InkIn(*panel, 0, panel->Width()).black;
  EXPECT_GT(longText, 20);

  panel->SetCaption("6");
  const int shortText = InkIn(*panel, 0, panel->Width()).black;
  EXPECT_GT(shortText, 0);
  EXPECT_LT(shortText * 3, longText);

  label->SetCaption("Total: 64 mb Ram");
  const int wide = label->Width();
  EXPECT_GT(InkIn(*label, 0, wide).black, 20);
  label->SetCaption("No");
  EXPECT_GT(InkIn(*label, 0, label->Width()).black, 0);
  EXPECT_EQ(InkIn(*label, label->Width(), wide).black, 0);
}

TEST_F(RendererTest, ADisabledLabelIsDrawnGreyed) {
  label->SetCaption("No");
  const Ink enabled = InkIn(*label, 0, label->Width());
  EXPECT_GT(enabled.black, 0);

  label->SetEnabled(false);
  const Ink disabled = InkIn(*label, 0, label->Width());
  EXPECT_EQ(disabled.black, 0);
  EXPECT_GT(disabled.grey, 0);
  EXPECT_EQ(label->Caption(), "No");
}

// A label takes the focus the arrow keys give it, dimmed or not (GTK gives
// none to a label whose text cannot be selected, nor to an insensitive
// widget); screen readers are told a dimmed one is not enabled, and one that
// stands alone, which Orca reads as static text, is described as dimmed.
TEST_F(RendererTest, ALabelTakesTheFocusDimmedOrNotAndIsToldAsDimmed) {
  GtkWidget* widget = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item && !widget; item = item->next) {
    std::vector<GtkWidget*> pending{GTK_WIDGET(item->data)};
    while (!pending.empty() && !widget) {
      GtkWidget* at = pending.back();
      pending.pop_back();
      const char* id = atk_object_get_accessible_id(gtk_widget_get_accessible(at));
      if (GTK_IS_LABEL(at) && id && std::string(id) == "Label") widget = at;
      if (GTK_IS_CONTAINER(at)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(at));
        for (GList* child = children; child; child = child->next)
          pending.push_back(GTK_WIDGET(child->data));
        g_list_free(children);
      }
    }
  }
  g_list_free(windows);
  ASSERT_NE(widget, nullptr);
  GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(widget));
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  gtk_widget_set_can_focus(widget, TRUE);  // as the renderer makes every fact
  auto enabled = [&] {
    AtkStateSet* states = atk_object_ref_state_set(accessible);
    const bool yes = atk_state_set_contains_state(states, ATK_STATE_ENABLED) &&
                     atk_state_set_contains_state(states, ATK_STATE_SENSITIVE);
    g_object_unref(states);
    return yes;
  };

  label->SetCaption("L3 Cache size");
  for (const bool dimmed : {false, true, false}) {
    SCOPED_TRACE(dimmed ? "dimmed" : "not dimmed");
    label->SetEnabled(!dimmed);
    gtk_window_set_focus(window, nullptr);
    gtk_widget_grab_focus(widget);
    EXPECT_EQ(gtk_window_get_focus(window), widget);
    EXPECT_EQ(enabled(), !dimmed);
    EXPECT_EQ(atk_object_get_role(accessible), dimmed ? ATK_ROLE_STATIC : ATK_ROLE_LABEL);
    const char* description = atk_object_get_description(accessible);
    EXPECT_EQ(std::string(description ? description : ""), dimmed ? "dimmed" : "");
  }
  label->SetEnabled(false);
  EXPECT_GT(InkIn(*label, 0, label->Width()).grey, 0);
  EXPECT_EQ(InkIn(*label, 0, label->Width()).black, 0);
}

TEST_F(RendererTest, AButtonPlacedAfterShowingDoesNotBreakShowingAgain) {
  form.Hide();
  PlaceControl<TButton>(form, form, "Late", 70, 54, 40, 8, "Late");
  form.Show();
  form.Update();
  EXPECT_TRUE(form.Visible());
}

TEST_F(RendererTest, ALabelOutlivingItsPanelCanStillChangeAndGo) {
  TForm other(nullptr);
  other.SetBounds(300, 100, 120, 60);
  auto* box = PlaceControl<TPanel>(other, other, "Box", 0, 0, 100, 40, "");
  auto* inner = PlaceControl<TLabel>(other, *box, "Inner", 4, 4, 0, 0, "Inner");
  other.Show();
  other.Update();
  delete box;
  EXPECT_EQ(inner->Parent(), nullptr);
  inner->SetCaption("Changed after its panel went");
  delete inner;
  other.Update();
  EXPECT_EQ(other.ComponentCount(), 0);
}

// A form destroyed by something the main loop runs while the form is being
// painted (a handler, a timer): painting stops there, touching nothing of it.
TEST_F(RendererTest, AFormDestroyedWhileItPaintsLeavesNothingBehind) {
  auto* going = new TForm(nullptr);
  going->SetBounds(300, 200, 80, 40);
  PlaceControl<TLabel>(*going, *going, "Going", 4, 4, 0, 0, "Going");
  going->Show();
  // Due at once, so dispatched before the window is drawn.
  g_timeout_add_full(
      G_PRIORITY_HIGH, 0,
      [](gpointer data) -> gboolean {
        delete static_cast<TForm*>(data);
        return G_SOURCE_REMOVE;
      },
      going, nullptr);
  going->Update();
  form.Update();
  EXPECT_TRUE(form.Visible());
}

TEST_F(RendererTest, EnterAndSpacePressTheFocusedButtonAndTabGoesRound) {
  TForm keyboard(nullptr);
  keyboard.SetBounds(300, 300, 120, 40);
  // Placed right to left, so that only the tab order puts "Press" first.
  auto* second = PlaceControl<TButton>(keyboard, keyboard, "Second", 10, 10, 40, 20, "Second");
  second->SetTabOrder(1);
  auto* first = PlaceControl<TButton>(keyboard, keyboard, "First", 60, 10, 40, 20, "Press");
  int clicks = 0;
  first->OnClick = [&](TComponent*) { ++clicks; };
  keyboard.Show();
  keyboard.Update();
  GtkWindow* window = gtk::AskingWindow();
  ASSERT_NE(window, nullptr);
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window));
  // Key events as the display would deliver them to the window.
  auto key = [&](guint keyval, GdkModifierType modifiers = GdkModifierType(0)) {
    GdkDisplay* display = gdk_window_get_display(gdkWindow);
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval,
                                                  &keys, &count));
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* event = gdk_event_new(type);
      event->key.window = GDK_WINDOW(g_object_ref(gdkWindow));
      event->key.time = GDK_CURRENT_TIME;
      event->key.keyval = keyval;
      event->key.state = modifiers;
      event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
      event->key.group = static_cast<guint8>(keys[0].group);
      gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
      gtk_main_do_event(event);
      gdk_event_free(event);
    }
    g_free(keys);
  };
  // A button shows that it was pressed a moment before it clicks.
  auto clicked = [&](int expected) {
    for (int i = 0; i < 100 && clicks < expected; ++i) {
      g_usleep(10000);
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
    }
    return clicks;
  };
  const std::string focused = gtk_button_get_label(GTK_BUTTON(gtk_window_get_focus(window)));
  EXPECT_EQ(focused, "Press");
  key(GDK_KEY_Return);
  EXPECT_EQ(clicked(1), 1);
  key(GDK_KEY_space);
  EXPECT_EQ(clicked(2), 2);

  // Tab twice goes round to the first button again; Shift+Tab back. GTK
  // moves the focus while it handles the key, so it has moved once the key
  // is handled: nothing to wait for.
  std::vector<std::string> seen;
  for (auto [keyval, modifiers] : {std::pair{GDK_KEY_Tab, 0}, std::pair{GDK_KEY_Tab, 0},
                                   std::pair{GDK_KEY_ISO_Left_Tab, int{GDK_SHIFT_MASK}}}) {
    key(keyval, GdkModifierType(modifiers));
    seen.push_back(gtk_button_get_label(GTK_BUTTON(gtk_window_get_focus(window))));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Second", "Press", "Second"}));
}

TEST_F(RendererTest, AMessageBoxIsModalToTheAskingWindowAndGivesTheFocusBack) {
  GtkWindow* asking = gtk::AskingWindow();
  ASSERT_NE(asking, nullptr);
  GtkWidget* focused = gtk_window_get_focus(asking);
  ASSERT_NE(focused, nullptr);

  std::string title, text;
  GtkWindow* parent = nullptr;
  bool modal = false;
  const int pressed =
      AskWith("First line\rsecond\r\nthird\nfourth", MB_OK | MB_ICONERROR, [&](GtkWindow* box) {
        title = gtk_window_get_title(box);
        text = BoxText(box);
        parent = gtk_window_get_transient_for(box);
        modal = gtk_window_get_modal(box);
        gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
        return true;
      });
  EXPECT_EQ(pressed, IDOK);
  EXPECT_EQ(title, "Box caption");
  EXPECT_EQ(text, "First line\nsecond\nthird\nfourth");
  EXPECT_EQ(parent, asking);
  EXPECT_TRUE(modal);
  EXPECT_EQ(MessageBoxUp(), nullptr);
  EXPECT_EQ(gtk_window_get_focus(asking), focused);
}

// The host's OS panel text is chosen by a width rule of its own, which has no
// toolkit to ask: the rule must never find narrower than what is drawn, and
// what it lets through is drawn whole in the panel, touching neither bevel.
TEST_F(RendererTest, TheOsPanelsWidthRuleCoversWhatTheFontDraws) {
  GtkWidget* widget = g_object_ref_sink(gtk_label_new(""));
  TFont font;  // the window's font, which the OS panel keeps
  ASSERT_EQ(font.PixelSize(), kOsPanelFontPixels);
  PangoFontDescription* description = gtk::FontDescription(font, 1.0);  // at the designed size
  auto drawnWidth = [&](const std::string& text) {
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, text.c_str());
    pango_layout_set_font_description(layout, description);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    return width;
  };
  std::vector<std::string> runs;
  for (char c = ' '; c <= '~'; ++c) runs.push_back(std::string(20, c));
  runs.push_back("统信软件操作系统");  // boxes of hex digits where no font has them
  runs.push_back("\U0001F600\U0001F600");
  runs.push_back("Ĝentoo Ŝpecial Ωmega");
  for (const std::string& run : runs) {
    SCOPED_TRACE(run);
    EXPECT_LE(drawnWidth(run), OsPanelTextWidth(run));
  }

  const std::pair<const char*, const char*> systems[] = {
      // os-release                                                  kernel release
      {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"", "6.18.44-fc-v2836"},
      {"NAME=\"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\"", "6.1.0-18-amd64"},
      {"NAME=\"统信软件操作系统专业版桌面终端服务器\"", "6.5.6-300.fc39.x86_64"},
      {"PRETTY_NAME=\"mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm\"", "10.20.30"},
  };
  const std::string osRelease = desktop_ / "os-release";
  form.SetBounds(100, 100, 260, 80);
  panel->SetBounds(10, 30, 233, 17);
  panel->SetBevels(TBevelCut::bvLowered, TBevelCut::bvLowered);
  for (const auto& [text, release] : systems) {
    SCOPED_TRACE(text);
    std::ofstream(osRelease) << text;
    const std::string build = KernelBuild(release);
    const std::string line = ProductName({osRelease}, build).value_or("") + " Build " + build;
    EXPECT_LE(drawnWidth(line), panel->Width() - 4);
    panel->SetCaption(line);
    EXPECT_GT(InkIn(*panel, 4, panel->Width() - 4).black, 20);
    EXPECT_EQ(
        InkIn(*panel, 2, 4).black + InkIn(*panel, panel->Width() - 4, panel->Width() - 2).black, 0)
        << "the text reaches an edge of the panel: " << line;
  }
  pango_font_description_free(description);
  g_object_unref(widget);
}

TEST_F(RendererTest, EachLineBreakEndsALineAndADoubledOneLeavesAnEmptyLine) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // clang-format off
  const Case cases[] = {
    // text                    lines shown
    {"Hgy",                    "Hgy"},
    {"Hgy\rHgy",               "Hgy\nHgy"},
    {"Hgy\nHgy",               "Hgy\nHgy"},
    {"Hgy\r\nHgy",             "Hgy\nHgy"},
    {"Hgy\r\rHgy",             "Hgy\n\nHgy"},
    {"Hgy\r\n\r\nHgy",         "Hgy\n\nHgy"},
    {"Hgy\r\nHgy\n\rHgy",      "Hgy\nHgy\n\nHgy"},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string shown;
    AskWith(c.text, MB_OK | MB_ICONINFORMATION, [&](GtkWindow* box) {
      shown = BoxText(box);
      gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
      return true;
    });
    EXPECT_EQ(shown, c.shown) << testing::PrintToString(std::string(c.text));
  }
}

TEST_F(RendererTest, AQuestionIsAnsweredYesOrNoAndClosingItDoesNotAnswerIt) {
  struct Case {
    GtkResponseType response;
    int expected;
  };
  for (const Case& c : {Case{GTK_RESPONSE_YES, IDYES}, Case{GTK_RESPONSE_NO, IDNO}}) {
    int closings = 0;
    const int pressed = AskWith("Sure?", MB_YESNO | MB_ICONQUESTION, [&](GtkWindow* box) {
      // Closed first: the question stays up until it is answered.
      if (closings++ == 0) {
        gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);
        return false;
      }
      gtk_dialog_response(GTK_DIALOG(box), c.response);
      return true;
    });
    EXPECT_EQ(closings, 2);
    EXPECT_EQ(pressed, c.expected);
  }
}

TEST_F(RendererTest, AMessageBoxStaysAboveAFormThatStaysOnTop) {
  TForm splash(nullptr);
  splash.SetBounds(200, 200, 80, 40);
  splash.SetFormStyle(TFormStyle::fsStayOnTop);
  splash.SetBorderIcons(0);
  splash.Show();
  splash.Update();

  GtkWindow* asking = gtk::AskingWindow();
  GtkWindow* parent = nullptr;
  bool above = false;
  AskWith("Error", MB_OK | MB_ICONERROR, [&](GtkWindow* box) {
    parent = gtk_window_get_transient_for(box);
    // What the toolkit asked of the server, there before it is read.
    gdk_display_sync(gtk_widget_get_display(GTK_WIDGET(box)));
    above = HasState(gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(box))),
                     "_NET_WM_STATE_ABOVE");
    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    return true;
  });
  EXPECT_EQ(parent, asking);
  EXPECT_TRUE(above);
}

}  // namespace
}  // namespace quarzel
