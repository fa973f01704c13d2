// Message boxes on a private X server: lines break where the program's texts
// break them, at a carriage return, a line feed or the two together, as a
// Windows message box breaks them. The lines are read back from the pixels.

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "components/dd.h"
#include "platform/SimulatedMachine.h"
#include "platform/WinApi.h"
#include "tests/support/PrivateDisplay.h"
#include "toolkit/Forms.h"

// Last: Xlib's macros would spoil the headers above.
#include <FL/x.H>

namespace quarzel {
namespace {

// Where the box draws its text: right of the icon, above the buttons.
constexpr int kTextLeft = 56, kMargin = 12, kButtonRow = 49, kFontSize = 13;

// What one box showed: its caption, and its text lines as a pattern with
// "x" for a line with ink and "." for an empty one.
struct SeenBox {
  std::string caption;
  std::string lines;
};

class MessageBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new test::PrivateDisplay("1024x768x24");
    if (display_->Up()) StartToolkit();
  }
  static void TearDownTestSuite() { delete display_; }
  void SetUp() override {
    if (!display_->Up()) GTEST_SKIP() << "Xvfb could not be started";
  }

  // Runs `show`, which opens boxes one after another; each is read, saved as
  // artifacts/<shot>.png when a name is given, and answered with the next
  // button caption of `press`.
  std::vector<SeenBox> Watch(void (*show)(), std::deque<std::string> press,
                             std::deque<std::string> shots = {}) {
    Watcher watcher{std::move(press), std::move(shots), {}};
    Fl::add_timeout(0.2, Look, &watcher);
    show();
    Fl::remove_timeout(Look, &watcher);
    return watcher.seen;
  }

 private:
  struct Watcher {
    std::deque<std::string> press;
    std::deque<std::string> shots;
    std::vector<SeenBox> seen;
  };

  static bool Drawn(Fl_Window& box) {
    if (!box.shown()) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(fl_display, fl_xid(&box), &attributes) ||
        attributes.map_state != IsViewable) {
      return false;
    }
    XImage* corner = XGetImage(fl_display, fl_xid(&box), 2, 2, 1, 1, AllPlanes, ZPixmap);
    const bool grey = corner && XGetPixel(corner, 0, 0) != 0;
    if (corner) XDestroyImage(corner);
    return grey;
  }

  static void Look(void* data) {
    auto& watcher = *static_cast<Watcher*>(data);
    // A box is read once it is on the screen and drawn: the double-buffered
    // box appears all at once, its grey over the black of the empty screen.
    Fl_Window* box = Fl::modal();
    if (!box || !Drawn(*box) || watcher.press.empty()) {
      Fl::repeat_timeout(0.1, Look, data);
      return;
    }
    Fl::flush();
    XSync(fl_display, False);
    watcher.seen.push_back({box->label() ? box->label() : "", InkedLines(*box)});
    if (!watcher.shots.empty()) {
      Screenshot(watcher.shots.front());
      watcher.shots.pop_front();
    }
    for (int i = 0; i < box->children(); ++i) {
      auto* button = dynamic_cast<Fl_Button*>(box->child(i));
      if (button && button->label() == watcher.press.front()) button->do_callback();
    }
    watcher.press.pop_front();
    Fl::repeat_timeout(0.1, Look, data);
  }

  // Rows of the text area with dark ink, grouped into lines of the font's
  // height counted from the first.
  static std::string InkedLines(Fl_Window& box) {
    int left = 0, top = 0;
    Window child;
    XTranslateCoordinates(fl_display, fl_xid(&box), DefaultRootWindow(fl_display), 0, 0, &left,
                          &top, &child);
    const int width = box.w() - kTextLeft - kMargin, height = box.h() - kMargin - kButtonRow;
    XImage* image = XGetImage(fl_display, DefaultRootWindow(fl_display), left + kTextLeft,
                              top + kMargin, width, height, AllPlanes, ZPixmap);
    std::vector<int> inked;
    for (int row = 0; row < image->height; ++row) {
      for (int column = 0; column < image->width; ++column) {
        const unsigned long pixel = XGetPixel(image, column, row);
        if ((pixel >> 16 & 255) < 100 && (pixel >> 8 & 255) < 100 && (pixel & 255) < 100) {
          inked.push_back(row);
          break;
        }
      }
    }
    XDestroyImage(image);
    if (inked.empty()) return "";
    fl_font(FL_HELVETICA, kFontSize);
    const int lineHeight = fl_height();
    std::string lines;
    for (const int row : inked) {
      const size_t line = static_cast<size_t>((row - inked.front()) / lineHeight);
      if (lines.size() <= line) lines.resize(line + 1, '.');
      lines[line] = 'x';
    }
    return lines;
  }

  static void Screenshot(const std::string& name) {
    const char* folder = std::getenv("QUARZEL_ARTIFACTS");
    const std::string artifacts = folder ? folder : "artifacts";
    const std::string command =
        "mkdir -p '" + artifacts + "' && import -window root '" + artifacts + "/" + name + ".png'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }

  static test::PrivateDisplay* display_;
};

test::PrivateDisplay* MessageBoxTest::display_ = nullptr;

// The lines of one of the component's texts, which break at single carriage
// returns only.
std::string TextLines(const std::string& text) {
  std::string lines;
  size_t start = 0;
  for (size_t end = text.find('\r'); start != std::string::npos;
       start = end == std::string::npos ? end : end + 1, end = text.find('\r', start)) {
    const std::string line = text.substr(start, end - start);
    lines += line.find_first_not_of(' ') == std::string::npos ? '.' : 'x';
  }
  return lines;
}

std::string g_text;
std::unique_ptr<TCPUID> g_cpu;
void ShowText() { MessageBoxA(0, g_text.c_str(), "Lines", MB_OK | MB_ICONINFORMATION); }

TEST_F(MessageBoxTest, EachLineBreakEndsALineAndADoubledOneLeavesAnEmptyLine) {
  struct Case {
    const char* text;
    const char* lines;
  };
  // clang-format off
  const Case cases[] = {
    // text                                  lines seen
    {"Hgy",                                  "x"},
    {"Hgy\rHgy",                             "xx"},
    {"Hgy\nHgy",                             "xx"},
    {"Hgy\r\nHgy",                           "xx"},
    {"Hgy\r\rHgy",                           "x.x"},
    {"Hgy\r\n\r\nHgy",                       "x.x"},
    {"Hgy\r\nHgy\n\rHgy",                    "xx.x"},
  };
  // clang-format on
  for (const Case& c : cases) {
    g_text = c.text;
    const std::vector<SeenBox> seen = Watch(ShowText, {"OK"});
    ASSERT_EQ(seen.size(), 1u) << c.text;
    EXPECT_EQ(seen[0].caption, "Lines");
    EXPECT_EQ(seen[0].lines, c.lines) << testing::PrintToString(std::string(c.text));
  }
}

// The about box and the first page of methods, as the component shows them.
TEST_F(MessageBoxTest, TheAboutBoxAndTheFirstMethodsPageShowTheirLines) {
  // A component made on an 80486, which measures nothing, and its texts as
  // it passes them to the boxes.
  SimulatedMachine machine(FlagsModel::i80486);
  machine.messageBoxAnswers = {IDYES, IDNO};
  std::vector<std::string> texts;
  {
    ScopedMachine installed(machine);
    g_cpu = std::make_unique<TCPUID>(nullptr);
    g_cpu->ShowAbout();
  }
  for (const ShownMessageBox& box : machine.messageBoxes) texts.push_back(box.text);
  ASSERT_EQ(texts.size(), 2u);

  // The same boxes on the screen.
  const std::vector<SeenBox> seen =
      Watch([] { g_cpu->ShowAbout(); }, {"Yes", "No"}, {"about-box", "methods-page-1"});
  g_cpu.reset();
  ASSERT_EQ(seen.size(), 2u);
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].lines, TextLines(texts[i])) << "box " << i;
  }
}

}  // namespace
}  // namespace quarzel
