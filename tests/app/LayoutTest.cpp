// The two windows as they were designed: every control at its name, place,
// size, text and style, read back from the objects without any display.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/Unit1.h"
#include "app/Usplash.h"
#include "tests/support/Fixtures.h"
#include "toolkit/Application.h"

namespace quarzel {
namespace {

// Selects the class that ExpectDesigned tests the control against with a dynamic_cast.
enum class Kind { Label, Panel, Button };
// One value stands for alignment, font, enabled state and bevels together. Greyed is the one look
// expected to be disabled, and Heading the one with a font other than the default TFont.
enum class Look {
  Plain,    // label: enabled, left-aligned, window font
  Heading,  // label in 10 point bold
  Greyed,   // label, disabled
  Right,    // label right-aligned: `width` is the x its text ends at
  Lowered,  // panel: lowered outer bevel, no inner bevel
  Framed,   // panel: lowered outer and inner bevels
  Button,
};

// One row of the design. An empty parent means the form itself. Positions count from the parent's
// corner: Label12 at top 8 inside Panel6, which is at top 200, lines up with Label14 at top 208 on
// the form. For labels the height is not compared, and the width only for Look::Right, whose left
// is then ignored.
struct Designed {
  const char* name;
  Kind kind;
  const char* parent;
  int left, top;
  int width, height;  // 0: sized by its text
  const char* text;
  Look look;
};

// clang-format off
const Designed kMainWindow[] = {
  // name       kind         parent    left top  w    h    text                 look
  {"Label6",  Kind::Label,  "",       8,   8,   0,   0,   "Vendor ",           Look::Plain},
  {"Panel1",  Kind::Panel,  "",       64,  8,   161, 17,  "",                  Look::Lowered},
  {"Label7",  Kind::Label,  "",       8,   48,  0,   0,   "Processor",         Look::Plain},
  {"Panel3",  Kind::Panel,  "",       64,  40,  161, 25,  "",                  Look::Lowered},
  {"Label8",  Kind::Label,  "",       8,   80,  0,   0,   "Family",            Look::Plain},
  {"Panel4",  Kind::Panel,  "",       42,  72,  26,  25,  "",                  Look::Lowered},
  {"Label9",  Kind::Label,  "",       72,  80,  0,   0,   "Model",             Look::Plain},
  {"Panel5",  Kind::Panel,  "",       104, 72,  25,  25,  "",                  Look::Lowered},
  {"Label1",  Kind::Label,  "",       136, 80,  0,   0,   "Stepping",          Look::Plain},
  {"Panel2",  Kind::Panel,  "",       184, 72,  41,  25,  "",                  Look::Lowered},
  {"Label10", Kind::Label,  "",       8,   112, 0,   0,   "Codename",          Look::Plain},
  {"Panel7",  Kind::Panel,  "",       64,  104, 121, 25,  "",                  Look::Lowered},
  {"Label25", Kind::Label,  "",       8,   144, 0,   0,   "Cpu speed ",        Look::Plain},
  {"Panel8",  Kind::Panel,  "",       64,  136, 161, 25,  "",                  Look::Lowered},
  {"Panel11", Kind::Panel,  "",       48,  400, 121, 17,  "",                  Look::Framed},
  {"Panel12", Kind::Panel,  "",       173, 400, 108, 17,  "",                  Look::Framed},
  {"Panel10", Kind::Panel,  "",       48,  424, 233, 17,  "",                  Look::Framed},
  {"Label40", Kind::Label,  "",       0,   448, 0,   0,   "Cpu serial nr.: ",  Look::Plain},
  {"Label49", Kind::Label,  "",       72,  448, 0,   0,   "Label49",           Look::Plain},
  {"Label35", Kind::Label,  "",       248, 464, 0,   0,   "Build 55",          Look::Plain},
  {"Label2",  Kind::Label,  "",       24,  168, 0,   0,   "FeatureSet",        Look::Heading},
  {"Label26", Kind::Label,  "",       208, 168, 0,   0,   "Cache info",        Look::Heading},
  {"Panel6",  Kind::Panel,  "",       64,  200, 49,  193, "",                  Look::Lowered},
  {"Label14", Kind::Label,  "",       8,   208, 0,   0,   "3dnow",             Look::Plain},
  {"Label15", Kind::Label,  "",       8,   232, 0,   0,   "3dnowExt",          Look::Plain},
  {"Label18", Kind::Label,  "",       8,   256, 0,   0,   "SSE",               Look::Plain},
  {"Label23", Kind::Label,  "",       8,   280, 0,   0,   "SSE2",              Look::Plain},
  {"Label20", Kind::Label,  "",       8,   304, 0,   0,   "MMX",               Look::Plain},
  {"Label3",  Kind::Label,  "",       8,   328, 0,   0,   "MMXExt",            Look::Plain},
  {"Label19", Kind::Label,  "",       8,   352, 0,   0,   "Serial Nr",         Look::Plain},
  {"Label43", Kind::Label,  "",       8,   376, 0,   0,   "Acpi",              Look::Plain},
  {"Label12", Kind::Label,  "Panel6", 8,   8,   0,   0,   "Label12",           Look::Plain},
  {"Label13", Kind::Label,  "Panel6", 8,   32,  0,   0,   "Label13",           Look::Plain},
  {"Label16", Kind::Label,  "Panel6", 8,   56,  0,   0,   "Label16",           Look::Plain},
  {"Label22", Kind::Label,  "Panel6", 8,   80,  0,   0,   "Label22",           Look::Plain},
  {"Label21", Kind::Label,  "Panel6", 8,   104, 0,   0,   "Label21",           Look::Plain},
  {"Label4",  Kind::Label,  "Panel6", 8,   128, 0,   0,   "Label4",            Look::Plain},
  {"Label17", Kind::Label,  "Panel6", 8,   152, 0,   0,   "Label17",           Look::Plain},
  {"Label44", Kind::Label,  "Panel6", 8,   176, 0,   0,   "Label44",           Look::Plain},
  {"Panel9",  Kind::Panel,  "",       200, 200, 81,  193, "",                  Look::Lowered},
  {"Label27", Kind::Label,  "",       120, 208, 0,   0,   "L1 Code cache",     Look::Plain},
  {"Label29", Kind::Label,  "",       120, 232, 0,   0,   "L1 Data cache",     Look::Plain},
  {"Label30", Kind::Label,  "",       120, 256, 0,   0,   "L1 cache size",     Look::Plain},
  {"Label31", Kind::Label,  "",       120, 280, 0,   0,   "L2 cache size",     Look::Plain},
  {"Label36", Kind::Label,  "",       120, 304, 0,   0,   "L1 cache speed",    Look::Plain},
  {"Label37", Kind::Label,  "",       120, 328, 0,   0,   "L2 cache speed",    Look::Plain},
  {"Label51", Kind::Label,  "",       120, 352, 0,   0,   "L3 Cache size",     Look::Greyed},
  {"Label52", Kind::Label,  "",       120, 376, 0,   0,   "L3 Cache speed",    Look::Greyed},
  {"Label28", Kind::Label,  "Panel9", 0,   8,   72,  0,   "",                  Look::Right},
  {"Label32", Kind::Label,  "Panel9", 0,   32,  72,  0,   "",                  Look::Right},
  {"Label33", Kind::Label,  "Panel9", 0,   56,  72,  0,   "",                  Look::Right},
  {"Label34", Kind::Label,  "Panel9", 0,   80,  73,  0,   "",                  Look::Right},
  {"Label38", Kind::Label,  "Panel9", 11,  104, 0,   0,   "",                  Look::Plain},
  {"Label39", Kind::Label,  "Panel9", 11,  128, 0,   0,   "",                  Look::Plain},
  {"Button1", Kind::Button, "",       248, 0,   43,  33,  "Infofile",          Look::Button},
  {"Button4", Kind::Button, "",       248, 40,  43,  33,  "Update",            Look::Button},
  {"Button2", Kind::Button, "",       248, 80,  43,  33,  "Exit",              Look::Button},
};
// clang-format on

// The window is filled while it is built. On an NT system whose product name
// is not a text, filling stops at the registry, before any processor field:
// those keep their designed texts, and only the memory and Windows version
// panels are written.
class LayoutTest : public ::testing::Test {
 protected:
  LayoutTest() {
    // The fourth value, 2, is the platform id of an NT system, which sends the form to the NT
    // registry key set below.
    machine.versionFacts = VersionFacts{5, 1, 2600, 2, ""};
    // A number where a text is expected makes reading ProductName raise an error, and that ends
    // the filling. With a text here the processor fields would be filled too, and their captions
    // would no longer match the table.
    machine.SetRegistryValue(RegistryRoot::LocalMachine,
                             "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "ProductName",
                             RegistryValue{REG_DWORD, "", 1});
  }
  SimulatedMachine machine;
  // Declared after the machine, so it installs a constructed object and is gone before that object
  // is destroyed. What the constructor body sets afterwards still counts, because the windows are
  // built later, in the test bodies.
  ScopedMachine scoped{machine};
};

// These three panels hold memory and Windows version texts by the time a test sees them, so their
// empty design text can't be compared. Their place, size and bevels still are.
bool FilledBeforeTheRegistry(const std::string& name) {
  return name == "Panel10" || name == "Panel11" || name == "Panel12";
}

// Checks one row against the form. An ASSERT here leaves just this function, so the caller goes on
// to its next row, and the trace puts the control's name on each failure.
void ExpectDesigned(const TForm& form, const Designed& row) {
  SCOPED_TRACE(row.name);
  auto* control = FindAs<TControl>(form, row.name);
  // Everything below dereferences the control, so a missing one ends the row here.
  ASSERT_NE(control, nullptr);
  // These are EXPECTs, so a control of the wrong class still has its other properties compared.
  switch (row.kind) {
    case Kind::Label:
      EXPECT_NE(dynamic_cast<TLabel*>(control), nullptr);
      break;
    case Kind::Panel:
      EXPECT_NE(dynamic_cast<TPanel*>(control), nullptr);
      break;
    case Kind::Button:
      EXPECT_NE(dynamic_cast<TButton*>(control), nullptr);
      break;
  }
  // The parent's name is read next, so a control without a parent must stop here.
  ASSERT_NE(control->Parent(), nullptr);
  EXPECT_EQ(control->Parent()->Name(), *row.parent ? row.parent : form.Name());
  EXPECT_EQ(control->Top(), row.top);
  if (!FilledBeforeTheRegistry(row.name)) {
    EXPECT_EQ(control->Caption(), row.text);
  }
  // Checked for each kind of control, so a panel or button that came up disabled fails as well.
  EXPECT_EQ(control->Enabled(), row.look != Look::Greyed);
  const TFont expectedFont = row.look == Look::Heading ? TFont{"MS Sans Serif", 10, true} : TFont{};
  EXPECT_EQ(control->Font(), expectedFont);

  // Labels take their size from their text, so they are checked by the edge that stays put rather
  // than by width and height.
  if (auto* label = dynamic_cast<TLabel*>(control)) {
    EXPECT_TRUE(label->AutoSize());
    if (row.look == Look::Right) {
      EXPECT_EQ(label->Alignment(), TAlignment::taRightJustify);
      // The right edge is the fixed one, and left moves with the length of the text. For Label28
      // the sum must be 72, whether its caption is empty or not; for Label34 it must be 73.
      EXPECT_EQ(label->Left() + label->Width(), row.width);
    } else {
      EXPECT_EQ(label->Alignment(), TAlignment::taLeftJustify);
      EXPECT_EQ(label->Left(), row.left);
    }
    // The size checks below would compare a label's real size with the zeros in its row.
    return;
  }
  EXPECT_EQ(control->Left(), row.left);
  EXPECT_EQ(control->Width(), row.width);
  EXPECT_EQ(control->Height(), row.height);
  // Buttons have no bevels to compare and are done at this point.
  if (auto* panel = dynamic_cast<TPanel*>(control)) {
    EXPECT_EQ(panel->BevelOuter(), TBevelCut::bvLowered);
    EXPECT_EQ(panel->BevelInner(),
              row.look == Look::Framed ? TBevelCut::bvLowered : TBevelCut::bvNone);
  }
}

// Compares in both directions: each row of the table must be found on the form, and each control
// on the form must be in the table. A control added to the window therefore needs a row here too.
TEST_F(LayoutTest, MainWindowHasEveryControlAsDesigned) {
  // Building the form already runs the filling, so the simulated machine has to be installed
  // before this line; the fixture sees to that.
  TForm1 form(nullptr);
  EXPECT_EQ(form.Caption(), "Quarzel");
  EXPECT_EQ(form.Left(), 306);
  EXPECT_EQ(form.Top(), 136);
  EXPECT_EQ(form.Width(), 294);
  EXPECT_EQ(form.Height(), 479);
  EXPECT_EQ(form.BorderIcons(), biSystemMenu | biMinimize | biMaximize);
  EXPECT_EQ(form.Position(), TPosition::poDesigned);
  EXPECT_EQ(form.FormStyle(), TFormStyle::fsNormal);
  EXPECT_FALSE(form.Visible());

  // Gathers the names accounted for, which the last loop uses to find controls that no row
  // describes.
  std::set<std::string> designed;
  for (const Designed& row : kMainWindow) {
    ExpectDesigned(form, row);
    designed.insert(row.name);
  }
  // The credit line is ours to word: one line, on the window's left edge.
  auto* credit = FindAs<TLabel>(form, "Label11");
  ASSERT_NE(credit, nullptr);
  EXPECT_EQ(credit->Left(), 0);
  EXPECT_EQ(credit->Top(), 464);
  EXPECT_NE(credit->Caption().find("the Quarzel authors"), std::string::npos);
  EXPECT_EQ(credit->Caption().find('\n'), std::string::npos);
  // The credit line has no row, as its exact wording is left open, so its name is added by hand;
  // otherwise the loop below would report it as an extra control.
  designed.insert("Label11");

  // Nothing beyond the design.
  for (int i = 0; i < form.ComponentCount(); ++i) {
    // The form also owns components that are not controls, such as CPUID1; the cast passes over
    // them, since the table lists controls alone.
    if (dynamic_cast<TControl*>(form.Components(i))) {
      EXPECT_TRUE(designed.count(form.Components(i)->Name())) << form.Components(i)->Name();
    }
  }
}

// Code that writes through a field must reach the control that carries the field's name. The
// samples take a label and a panel on the form, a label inside Panel9, and a button.
TEST_F(LayoutTest, MainWindowFieldsAreItsControls) {
  TForm1 form(nullptr);
  EXPECT_EQ(form.Label49, FindAs<TLabel>(form, "Label49"));
  EXPECT_EQ(form.Panel8, FindAs<TPanel>(form, "Panel8"));
  EXPECT_EQ(form.Label34, FindAs<TLabel>(form, "Label34"));
  EXPECT_EQ(form.Button2, FindAs<TButton>(form, "Button2"));
}

// The focus order differs from the order on screen, where Update at top 40 stands between Infofile
// at 0 and Exit at 80.
TEST_F(LayoutTest, FocusMovesFromInfofileToExitToUpdate) {
  TForm1 form(nullptr);
  std::vector<std::string> order;
  for (TButton* button : form.FocusOrder()) order.push_back(button->Caption());
  EXPECT_EQ(order, (std::vector<std::string>{"Infofile", "Exit", "Update"}));
}

TEST_F(LayoutTest, ExitEndsTheApplicationWithoutAQuestion) {
  TApplication application(nullptr);
  application.CreateForm(Form1);
  // Counted after the form is built, because the registry error during filling has already shown a
  // box. The click must add none to that number, which is why it isn't compared with zero.
  const size_t boxes = machine.messageBoxes.size();
  Form1->Button2->Click();
  EXPECT_TRUE(application.Terminated());
  EXPECT_EQ(machine.messageBoxes.size(), boxes);
}

// The image is larger than the form and reaches past its edges: from top -40 with height 281 it
// ends at 241, 4 beyond the form's 237, and its width of 313 exceeds the form's 297 by 16.
TEST_F(LayoutTest, SplashWindowAsDesigned) {
  TCpuspeed splash(nullptr);
  EXPECT_EQ(splash.Caption(), "Wait calculating cpu speed");
  EXPECT_EQ(splash.Width(), 297);
  EXPECT_EQ(splash.Height(), 237);
  EXPECT_EQ(splash.BorderIcons(), 0u);
  EXPECT_EQ(splash.Color(), TColor::clWhite);
  EXPECT_EQ(splash.FormStyle(), TFormStyle::fsStayOnTop);
  EXPECT_EQ(splash.Position(), TPosition::poScreenCenter);

  // Checked with ASSERT, as the lines below read the image through this field.
  ASSERT_EQ(splash.Image1, FindAs<TImage>(splash, "Image1"));
  EXPECT_EQ(splash.Image1->Left(), 0);
  EXPECT_EQ(splash.Image1->Top(), -40);
  EXPECT_EQ(splash.Image1->Width(), 313);
  EXPECT_EQ(splash.Image1->Height(), 281);
}

TEST(SplashPicture, IsA300By300PictureOf15BitColours) {
  const TBitmap picture = SplashPicture();
  ASSERT_EQ(picture.Width, 300);
  ASSERT_EQ(picture.Height, 300);
  // Must hold before the colours are examined: with no pixels the set would be empty and rbegin
  // could not be dereferenced.
  ASSERT_EQ(picture.Pixels.size(), 300u * 300u);
  std::set<uint16_t> colours(picture.Pixels.begin(), picture.Pixels.end());
  // The set is sorted, so its last element is the largest pixel. If that is below 0x8000, the top
  // bit is clear in all 90000 of them.
  EXPECT_LT(*colours.rbegin(), 0x8000);  // 5 bits each of red, green and blue
  EXPECT_GT(colours.size(), 100u);       // a picture, not a fill
}

// The carried picture is the drawn one. After a change to the drawing, this
// test writes the new picture into the working directory: copy it over
// data/splash.rgb555.
TEST(SplashPicture, IsTheDrawingOfTheProcessorPackage) {
  const TBitmap drawn = ProcessorPicture();
  // Nothing is written when the pictures agree, so an ordinary run leaves no file behind.
  if (SplashPicture().Pixels == drawn.Pixels) return;
  // Binary mode matters on Windows, where text mode would put a carriage return before each 0x0A
  // byte and shift all the pixels after it.
  std::ofstream out("splash.rgb555", std::ios::binary);
  // Each pixel goes out low byte first whatever the host's byte order: 0x7C1F becomes 1F 7C. A
  // picture of 300 by 300 pixels makes 180000 bytes.
  for (const uint16_t pixel : drawn.Pixels)
    out.put(static_cast<char>(pixel & 0xFF)).put(static_cast<char>(pixel >> 8));
  // Fails even though the new file was written, so the test passes again only once the carried
  // picture equals the drawing.
  ADD_FAILURE() << "data/splash.rgb555 is not the drawn picture; the drawn one is in "
                << std::filesystem::current_path() / "splash.rgb555";
}

}  // namespace
}  // namespace quarzel
