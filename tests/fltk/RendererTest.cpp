// The FLTK renderer on a private X server: what a form shows follows the
// captions and enabled states of its controls.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Forms.h"
#include "platform/Host.h"
#include "tests/support/Fixtures.h"

// Last: Xlib's macros would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quarzel {
namespace {

// Starts an Xvfb for the suite, shows forms on it through the FLTK renderer and judges them by the
// pixels on its screen. PrivateDisplay points DISPLAY at the server it started; only then may the
// suite setup start the toolkit and open a separate X connection for reading the screen. SetUp
// gives each test a shown form with an empty label and panel, and the tests change these and count
// dark and grey pixels through InkIn. Teardown goes the other way, with the server last.
bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// An Xvfb of our own for the whole suite, on a number nobody uses.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    for (int number = 150; number < 250 && pid_ <= 0; ++number) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      // A number counts as taken if either its socket or its lock file is there.
      if (Exists(socket) || Exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
      const std::string name = ":" + std::to_string(number);
      pid_ = fork();
      if (pid_ == 0) {
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // The child must not return into the tests or run the parent's exit handlers, so it leaves
        // by _exit when Xvfb cannot be run.
        _exit(127);
      }
      // The socket appearing is the sign that the server accepts clients; 200 waits of 25 ms allow
      // it five seconds.
      for (int i = 0; i < 200 && !Exists(socket); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = 0;  // lost the number
      }
      if (pid_ > 0 && Exists(socket)) setenv("DISPLAY", name.c_str(), 1);
    }
  }
  ~PrivateDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Up() const { return pid_ > 0; }

 private:
  pid_t pid_ = 0;
};

class RendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new PrivateDisplay;
    if (display_->Up()) {
      StartToolkit();
      x_ = XOpenDisplay(nullptr);
    }
  }
  static void TearDownTestSuite() {
    // The connection and the renderer go before the server, since Xlib ends the process when a
    // connection in use is lost.
    if (x_) XCloseDisplay(x_);
    SetRenderer(nullptr);
    delete display_;
  }
  void SetUp() override {
    if (!x_) GTEST_SKIP() << "Xvfb could not be started";
    form.SetBounds(100, 100, 120, 60);
    form.SetCaption("Renderer test");
    // Placed without size or caption: the tests rely on the label's width following its caption.
    label = PlaceControl<TLabel>(form, form, "Label", 10, 10, 0, 0, "");
    panel = PlaceControl<TPanel>(form, form, "Panel", 10, 30, 100, 20, "");
    panel->SetBevels(TBevelCut::bvLowered, TBevelCut::bvNone);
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
    // Control positions are relative to the parent, so a panel's child needs the panel's offset
    // too. The label at 10,10 on the form at 100,100 is read from 110,110.
    const int x = form.Left() + control.Left() + (control.Parent() == panel ? panel->Left() : 0);
    const int y = form.Top() + control.Top() + (control.Parent() == panel ? panel->Top() : 0);
    XImage* image = XGetImage(x_, DefaultRootWindow(x_), x + from, y, to - from, control.Height(),
                              AllPlanes, ZPixmap);
    Ink ink;
    for (int row = 0; row < image->height; ++row) {
      for (int column = 0; column < image->width; ++column) {
        const unsigned long pixel = XGetPixel(image, column, row);
        // The screen is 24 bits deep, eight for each colour with red on top.
        const int r = pixel >> 16 & 255, g = pixel >> 8 & 255, b = pixel & 255;
        if (r < 60 && g < 60 && b < 60) ++ink.black;
        if (r == g && g == b && r > 110 && r < 180) ++ink.grey;
      }
    }
    XDestroyImage(image);
    return ink;
  }

  static PrivateDisplay* display_;
  static Display* x_;
  TForm form{nullptr};
  TLabel* label = nullptr;
  TPanel* panel = nullptr;
};

PrivateDisplay* RendererTest::display_ = nullptr;
Display* RendererTest::x_ = nullptr;

TEST_F(RendererTest, ACaptionSetAfterShowingAppearsAndAShorterOneLeavesNoTrace) {
  // The empty panel, bevel included, has no dark pixel, so later counts come from the caption
  // alone.
  EXPECT_EQ(InkIn(*panel, 0, panel->Width()).black, 0);

  panel->SetCaption("Windows Build 6");
  const int longText = InkIn(*panel, 0, panel->Width()).black;
  EXPECT_GT(longText, 20);

  panel->SetCaption("6");
  const int shortText = InkIn(*panel, 0, panel->Width()).black;
  EXPECT_GT(shortText, 0);
  // One character against fifteen: remains of the long caption would push the count over a third.
  EXPECT_LT(shortText * 3, longText);

  label->SetCaption("Total: 64 mb Ram");
  const int wide = label->Width();
  EXPECT_GT(InkIn(*label, 0, wide).black, 20);
  label->SetCaption("No");
  EXPECT_GT(InkIn(*label, 0, label->Width()).black, 0);
  // The columns the longer caption had used, now outside the label, must have been cleared.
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

TEST_F(RendererTest, AButtonPlacedAfterShowingDoesNotBreakShowingAgain) {
  form.Hide();
  PlaceControl<TButton>(form, form, "Late", 10, 52, 40, 8, "Late");
  form.Show();
  form.Update();
  EXPECT_TRUE(form.Visible());
}

TEST_F(RendererTest, ALabelOutlivingItsPanelCanStillChangeAndGo) {
  TForm other(nullptr);
  other.SetBounds(300, 100, 120, 60);
  auto* box = PlaceControl<TPanel>(other, other, "Box", 0, 0, 100, 40, "");
  // The form owns the label while the panel is only its parent, so deleting the panel detaches the
  // label and leaves it to be deleted here.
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

}  // namespace
}  // namespace quarzel
