/*
 * Drives the toolkit's forms, controls and application object without a screen. A renderer that
 * only records takes the place of the real one, and a simulated machine collects the message
 * boxes. The tests build forms, change or close them, and then compare what these two recorded
 * with the expected calls and texts. Both are installed for the length of one test by the fixture,
 * so every form and application must be made and destroyed inside the test body.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/Fixtures.h"
#include "toolkit/Application.h"
#include "toolkit/Forms.h"

namespace quarzel {
namespace {

// Stands in for the screen: records what the renderer is told and measures
// text at five pixels a character.
class RecordingRenderer : public Renderer {
 public:
  // Registers itself on construction and withdraws on destruction, so the toolkit is never left
  // with a pointer to a renderer that is gone.
  RecordingRenderer() { SetRenderer(this); }
  ~RecordingRenderer() override { SetRenderer(nullptr); }

  void ShowForm(TForm& form) override { shown.push_back(form.Name()); }
  void HideForm(TForm& form) override { hidden.push_back(form.Name()); }
  void PaintForm(TForm& form) override { painted.push_back(form.Name()); }
  // Keeps the address, not the name: a test can compare it after the form is deleted, but must not
  // dereference it.
  void FormDestroyed(TForm& form) override { destroyed.push_back(&form); }
  void ControlChanged(TControl& control) override { changed.push_back(control.Name()); }
  void ControlDestroyed(TControl&) override {}
  // Asks the loop's end condition once and returns without handling events, so Run() comes back to
  // the test at once.
  void RunMessageLoop(const std::function<bool()>& done) override { doneWhenLoopStarted = done(); }
  // The fixed width makes label sizes predictable: the nine characters of "733.4 Mhz" measure 45
  // by 13.
  TSize MeasureText(const std::string& text, const TFont&) override {
    return {5 * static_cast<int>(text.size()), 13};
  }
  void TitleChanged(const std::string& title) override { titles.push_back(title); }
  void Announce(TForm&, const std::string& text) override { announced.push_back(text); }

  std::vector<std::string> shown, hidden, painted, changed, titles, announced;
  std::vector<TForm*> destroyed;
  bool doneWhenLoopStarted = false;
};

// A form whose creation handler fails halfway.
class FailingForm : public TForm {
 public:
  // The handler is set before AfterConstruction(), which runs it. The flag after that call becomes
  // true only if the handler's exception was caught inside and didn't leave the constructor.
  explicit FailingForm(TComponent* owner) : TForm(owner) {
    Label = PlaceControl<TLabel>(*this, *this, "Label", 0, 0, 0, 0, "designed");
    OnCreate = [this](TComponent*) {
      Label->SetCaption("filled");
      throw std::runtime_error("Invalid value for registry entry");
    };
    AfterConstruction();
    builtToTheEnd = true;
  }
  TLabel* Label = nullptr;
  bool builtToTheEnd = false;
};

// Counts its living instances in the caller's integer, which must outlive them because it is held
// by reference.
class Counted : public TLabel {
 public:
  Counted(TComponent* owner, int& alive) : TLabel(owner), alive_(alive) { ++alive_; }
  ~Counted() override { --alive_; }

 private:
  int& alive_;
};

// The order of members matters: the machine exists before it is installed, and destruction runs
// backwards, so the renderer is withdrawn first and the machine is uninstalled before it dies.
class ToolkitTest : public ::testing::Test {
 protected:
  SimulatedMachine machine;
  ScopedMachine scoped{machine};
  RecordingRenderer renderer;
};

TEST_F(ToolkitTest, AFormDestroysItsControlsAndPanelsLetGoOfTheirChildren) {
  int alive = 0;
  auto* form = new TForm(nullptr);
  new Counted(form, alive);
  // Made before the panel that becomes its parent. As the form destroys its newest component
  // first, the label outlives its parent for a moment and must not reach back into it.
  auto* inside = new Counted(form, alive);
  auto* panel = PlaceControl<TPanel>(*form, *form, "Panel", 0, 0, 50, 50, "");
  inside->SetParent(panel);
  ASSERT_EQ(alive, 2);
  ASSERT_EQ(panel->ControlCount(), 1);

  delete form;  // newest first: the panel goes before the label inside it

  EXPECT_EQ(alive, 0);
  EXPECT_EQ(renderer.destroyed, std::vector<TForm*>{form});
}

TEST_F(ToolkitTest, ADestroyedControlLeavesItsParent) {
  TForm form(nullptr);
  auto* label = PlaceControl<TLabel>(form, form, "Label", 0, 0, 0, 0, "x");
  // The form owns the label as well as being its parent, so both links have to go: one left in the
  // owner's list would have the form delete the label again at the end of the test.
  delete label;
  EXPECT_EQ(form.ControlCount(), 0);
  EXPECT_EQ(form.FindComponent("Label"), nullptr);
}

TEST_F(ToolkitTest, CaptionAndEnabledChangesReachTheRenderer) {
  TForm form(nullptr);
  auto* label = PlaceControl<TLabel>(form, form, "Label12", 8, 8, 0, 0, "Label12");
  // Drops whatever placing the label reported, so that just the two changes below are counted.
  renderer.changed.clear();

  label->SetCaption("No");
  label->SetEnabled(false);

  EXPECT_EQ(label->Caption(), "No");
  EXPECT_FALSE(label->Enabled());
  EXPECT_EQ(renderer.changed, (std::vector<std::string>{"Label12", "Label12"}));
}

// A left-aligned label grows to the right and keeps its left edge; a right-justified one keeps its
// right edge and moves its left. "  16 kb" is seven characters, 35 pixels wide, so its left edge
// goes from 69 to 72 - 35 = 37.
TEST_F(ToolkitTest, AutoSizedLabelsKeepTheirAnchoredEdge) {
  TForm form(nullptr);
  auto* left = PlaceControl<TLabel>(form, form, "Left", 11, 104, 0, 0, "");
  auto* right = new TLabel(&form);
  right->SetParent(&form);
  right->SetAlignment(TAlignment::taRightJustify);
  right->SetBounds(69, 8, 3, 0);  // designed with one blank: the right edge is at 72

  left->SetCaption("733.4 Mhz");
  right->SetCaption("  16 kb");

  EXPECT_EQ(left->Left(), 11);
  EXPECT_EQ(left->Width(), 45);
  EXPECT_EQ(right->Left() + right->Width(), 72);
  EXPECT_EQ(right->Width(), 35);
  EXPECT_EQ(right->Height(), 13);
}

TEST_F(ToolkitTest, ControlsTakeTheirParentsFont) {
  TForm form(nullptr);
  auto* panel = PlaceControl<TPanel>(form, form, "Panel", 0, 0, 50, 50, "");
  auto* label = PlaceControl<TLabel>(form, *panel, "Label", 0, 0, 0, 0, "x");
  EXPECT_EQ(label->Font(), TFont{});
  EXPECT_EQ(TFont{}.PixelSize(), 11);
  EXPECT_EQ((TFont{"MS Sans Serif", 10, true}.PixelSize()), 13);
}

// Only a full stop counts as an ending: a question mark still gets one added, while an empty
// message stays empty.
TEST(ErrorBoxText, EndsInAFullStop) {
  struct Case {
    const char* message;
    const char* shown;
  };
  // clang-format off
  const Case cases[] = {
    // message                          shown
    {"I/O error 5",                     "I/O error 5."},
    {"Access denied.",                  "Access denied."},
    {"Really?",                         "Really?."},
    {"",                                ""},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}

// The exception becomes a message box, and what the handler did before throwing, here the caption,
// stays. CreateForm() still hands the finished form back through its argument.
TEST_F(ToolkitTest, AnErrorInOnCreateIsShownAndConstructionGoesOn) {
  TApplication application(nullptr);
  // Set before the form is made, because the error box takes its caption from the title while the
  // form is being constructed.
  application.SetTitle("Quarzel");
  FailingForm* form = nullptr;
  application.CreateForm(form);

  EXPECT_TRUE(form->builtToTheEnd);
  EXPECT_EQ(form->Label->Caption(), "filled");
  ASSERT_EQ(machine.messageBoxes.size(), 1u);
  EXPECT_EQ(machine.messageBoxes[0].text, "Invalid value for registry entry.");
  EXPECT_EQ(machine.messageBoxes[0].caption, "Quarzel");
  EXPECT_EQ(machine.messageBoxes[0].type, MB_OK | MB_ICONERROR);
  // The title reaches the screen too: on Windows it is the taskbar button's.
  EXPECT_EQ(renderer.titles, std::vector<std::string>{"Quarzel"});
}

TEST_F(ToolkitTest, WithoutAnApplicationTheErrorBoxCarriesTheProductName) {
  // The box is already recorded when the constructor returns; no application exists to give it a
  // title.
  FailingForm form(nullptr);
  ASSERT_EQ(machine.messageBoxes.size(), 1u);
  EXPECT_EQ(machine.messageBoxes[0].caption, QUARZEL_PRODUCT);
}

TEST_F(ToolkitTest, AnErrorInAClickHandlerIsShownAndTheProgramGoesOn) {
  TApplication application(nullptr);
  application.SetTitle("Quarzel");
  TForm form(nullptr);
  auto* button = PlaceControl<TButton>(form, form, "Button1", 0, 0, 43, 33, "Infofile");
  button->OnClick = [](TComponent*) { throw std::runtime_error("Disk full"); };

  // The second click shows that the first error left the button and its handler working: each
  // click adds its own box.
  button->Click();
  button->Click();

  ASSERT_EQ(machine.messageBoxes.size(), 2u);
  EXPECT_EQ(machine.messageBoxes[1].text, "Disk full.");
}

// The first form created becomes the main one, so the order of the two CreateForm() calls decides
// which Close() terminates the application.
TEST_F(ToolkitTest, ClosingTheMainFormEndsTheApplicationAndOthersOnlyHide) {
  TApplication application(nullptr);
  TForm* main = nullptr;
  TForm* other = nullptr;
  application.CreateForm(main);
  application.CreateForm(other);
  main->SetName("Main");
  other->SetName("Other");
  ASSERT_EQ(application.MainForm(), main);

  other->Show();
  other->Close();
  EXPECT_FALSE(application.Terminated());
  EXPECT_FALSE(other->Visible());

  main->Close();
  EXPECT_TRUE(application.Terminated());
}

TEST_F(ToolkitTest, RunShowsTheMainFormAndLoopsUntilTerminated) {
  TApplication application(nullptr);
  TForm* main = nullptr;
  application.CreateForm(main);
  main->SetName("Main");
  main->OnCreate = nullptr;

  application.Run();

  EXPECT_EQ(renderer.shown, std::vector<std::string>{"Main"});
  EXPECT_TRUE(main->Visible());
  EXPECT_FALSE(renderer.doneWhenLoopStarted);
}

TEST_F(ToolkitTest, OnlyAShownFormIsPainted) {
  TForm form(nullptr);
  form.SetName("Splash");
  // Not shown yet, so this update paints nothing; the one painting expected comes from the update
  // after Show().
  form.Update();
  form.Show();
  form.Update();
  EXPECT_EQ(renderer.painted, std::vector<std::string>{"Splash"});
}

// What a screen reader hears as a form opens: each value after the label
// that captions it (without the caption's trailing blank), values without a
// caption alone, empty values and dimmed texts of their own (the L3 rows) not
// at all, a dimmed value as any other; and only from a shown form.
TEST_F(ToolkitTest, FactsAreToldEachAfterItsCaptionAndOnlyByAShownForm) {
  TForm form(nullptr);
  auto* vendor = PlaceControl<TPanel>(form, form, "Vendor", 0, 0, 10, 10, "AuthenticAMD");
  auto* empty = PlaceControl<TPanel>(form, form, "Empty", 0, 0, 10, 10, "");
  auto* memory = PlaceControl<TPanel>(form, form, "Memory", 0, 0, 10, 10, "Free: 64 mb Ram");
  auto* speed = PlaceControl<TLabel>(form, form, "Speed", 0, 0, 0, 0, "451.031 Mhz");
  auto* sse = PlaceControl<TLabel>(form, form, "Sse", 0, 0, 0, 0, "No");
  auto* l3 = PlaceControl<TLabel>(form, form, "L3", 0, 0, 0, 0, "L3 Cache size");
  // Both are dimmed, but only "Sse" gets a caption label below. That is why its "No" is told and
  // the L3 text is left out.
  sse->SetEnabled(false);
  l3->SetEnabled(false);
  // A caption is tied to its value by the value's name, which SetFocusControl() takes. The memory
  // panel gets none and is told alone.
  for (auto [caption, target] : {std::pair{"Vendor ", "Vendor"},
                                 {"Codename", "Empty"},
                                 {"Cpu speed ", "Speed"},
                                 {"SSE", "Sse"}}) {
    PlaceControl<TLabel>(form, form, std::string("Caption") + target, 0, 0, 0, 0, caption)
        ->SetFocusControl(target);
  }
  // The order of this list is the order of the telling, whatever order the controls were made in.
  form.SetFacts({vendor, empty, memory, speed, sse, l3});
  EXPECT_EQ(form.FactsText(),
            "Vendor AuthenticAMD. Free: 64 mb Ram. Cpu speed 451.031 Mhz. SSE No");

  form.Announce("unseen");
  form.Show();
  form.Announce("info.txt was written");
  EXPECT_EQ(renderer.announced, std::vector<std::string>{"info.txt was written"});
}

// The buttons are created with tab orders 0, 2, 1, so sorting by tab order puts "Button2" ahead of
// "Button4", which was made before it.
TEST_F(ToolkitTest, FocusFollowsTabOrderNotCreationOrder) {
  TForm form(nullptr);
  for (auto [name, tab] : {std::pair{"Button1", 0}, {"Button4", 2}, {"Button2", 1}}) {
    PlaceControl<TButton>(form, form, name, 0, 0, 43, 33, name)->SetTabOrder(tab);
  }
  std::vector<std::string> order;
  for (TButton* button : form.FocusOrder()) order.push_back(button->Name());
  EXPECT_EQ(order, (std::vector<std::string>{"Button1", "Button2", "Button4"}));
}

}  // namespace
}  // namespace quarzel
