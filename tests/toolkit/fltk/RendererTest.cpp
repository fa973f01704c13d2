// The FLTK renderer on a private X server: what a form shows follows the
// captions and enabled states of its controls.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/Fixtures.h"
#include "tests/support/PrivateDisplay.h"
#include "toolkit/Forms.h"

// Last: Xlib's macros would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quarzel {
namespace {

// Drives real controls and judges them by pixels read back from the X server, not by toolkit state
// alone. The display, the toolkit and a second X connection are set up once for the suite, while
// the form and its controls are new for each test. A test changes a control, then InkIn updates
// the form, grabs the control's rectangle from the root window and counts dark and grey pixels.
class RendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new test::PrivateDisplay;
    if (display_->Up()) {
      // Runs only once the display is up; otherwise x_ stays null, which is what makes SetUp skip
      // each test.
      StartToolkit();
      x_ = XOpenDisplay(nullptr);
    }
  }
  static void TearDownTestSuite() {
    if (x_) XCloseDisplay(x_);
    // The renderer is dropped while the display it draws on still exists.
    SetRenderer(nullptr);
    delete display_;
  }
  void SetUp() override {
    if (!x_) GTEST_SKIP() << "Xvfb could not be started";
    form.SetBounds(100, 100, 120, 60);
    form.SetCaption("Renderer test");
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
    // Screen position, adding one level of nesting at most: the panel itself starts at x 100 + 10
    // = 110, y 100 + 30 = 130. A control inside any other parent would be looked for in the wrong
    // place.
    const int x = form.Left() + control.Left() + (control.Parent() == panel ? panel->Left() : 0);
    const int y = form.Top() + control.Top() + (control.Parent() == panel ? panel->Top() : 0);
    // Reads the root window, so anything covering the form would be counted too; `from` must be
    // below `to`.
    XImage* image = XGetImage(x_, DefaultRootWindow(x_), x + from, y, to - from, control.Height(),
                              AllPlanes, ZPixmap);
    Ink ink;
    for (int row = 0; row < image->height; ++row) {
      for (int column = 0; column < image->width; ++column) {
        const unsigned long pixel = XGetPixel(image, column, row);
        const int r = pixel >> 16 & 255, g = pixel >> 8 & 255, b = pixel & 255;
        if (r < 60 && g < 60 && b < 60) ++ink.black;
        // The two ranges don't overlap: 128,128,128 counts as grey, while 192,192,192 and the
        // in-between shades of smoothed text count as neither.
        if (r == g && g == b && r > 110 && r < 180) ++ink.grey;
      }
    }
    XDestroyImage(image);
    return ink;
  }

  static test::PrivateDisplay* display_;
  static Display* x_;
  TForm form{nullptr};
  TLabel* label = nullptr;
  TPanel* panel = nullptr;
};

test::PrivateDisplay* RendererTest::display_ = nullptr;
Display* RendererTest::x_ = nullptr;

TEST_F(RendererTest, ACaptionSetAfterShowingAppearsAndAShorterOneLeavesNoTrace) {
  EXPECT_EQ(InkIn(*panel, 0, panel->Width()).black, 0);

  panel->SetCaption("Windows Build 6");
  const int longText = InkIn(*panel, 0, panel->Width()).black;
  EXPECT_GT(longText, 20);

  panel->SetCaption("6");
  const int shortText = InkIn(*panel, 0, panel->Width()).black;
  EXPECT_GT(shortText, 0);
  // Had the long caption stayed underneath, the count would be about longText or more.
  EXPECT_LT(shortText * 3, longText);

  label->SetCaption("Total: 64 mb Ram");
  // Kept because the label narrows with its next caption; the strip from the new width to this one
  // is where old text could linger.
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

TEST_F(RendererTest, AButtonPlacedAfterShowingDoesNotBreakShowingAgain) {
  form.Hide();
  // Ends at 52 + 8 = 60, just inside the form's height.
  PlaceControl<TButton>(form, form, "Late", 10, 52, 40, 8, "Late");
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
  // The label has the panel as parent but survives it, so its parent must become null before the
  // caption changes.
  delete box;
  EXPECT_EQ(inner->Parent(), nullptr);
  inner->SetCaption("Changed after its panel went");
  delete inner;
  other.Update();
  EXPECT_EQ(other.ComponentCount(), 0);
}

}  // namespace
}  // namespace quarzel
