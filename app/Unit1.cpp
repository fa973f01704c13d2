#include "app/Unit1.h"

#include <variant>

namespace quarzel {

TForm1* Form1 = nullptr;

namespace {

using LabelField = TLabel* TForm1::*;
using PanelField = TPanel* TForm1::*;
using ButtonField = TButton* TForm1::*;
using ClickHandler = void (TForm1::*)(TComponent*);

enum class Style {
  Text,         // auto-sized label
  Heading,      // auto-sized label in the heading font
  Greyed,       // auto-sized label, disabled
  RightText,    // auto-sized label whose right edge (left + width) stays put
  Field,        // panel: lowered outer bevel, centred text
  FramedField,  // panel: lowered outer and inner bevels, centred text
};

struct ControlRow {
  std::variant<LabelField, PanelField> field;
  const char* name;
  PanelField parent;  // null: on the form
  int left, top, width, height;
  const char* text;
  Style style;
};

#define F(name) &TForm1::name
// clang-format off
const ControlRow kControls[] = {
  // field        name       parent      left top  w    h    text                            style
  {F(Label6),  "Label6",  nullptr,    8,   8,   0,   0,   "Vendor ",                      Style::Text},
  {F(Panel1),  "Panel1",  nullptr,    64,  8,   161, 17,  "",                             Style::Field},
  {F(Label7),  "Label7",  nullptr,    8,   48,  0,   0,   "Processor",                    Style::Text},
  {F(Panel3),  "Panel3",  nullptr,    64,  40,  161, 25,  "",                             Style::Field},
  {F(Label8),  "Label8",  nullptr,    8,   80,  0,   0,   "Family",                       Style::Text},
  {F(Panel4),  "Panel4",  nullptr,    42,  72,  26,  25,  "",                             Style::Field},
  {F(Label9),  "Label9",  nullptr,    72,  80,  0,   0,   "Model",                        Style::Text},
  {F(Panel5),  "Panel5",  nullptr,    104, 72,  25,  25,  "",                             Style::Field},
  {F(Label1),  "Label1",  nullptr,    136, 80,  0,   0,   "Stepping",                     Style::Text},
  {F(Panel2),  "Panel2",  nullptr,    184, 72,  41,  25,  "",                             Style::Field},
  {F(Label10), "Label10", nullptr,    8,   112, 0,   0,   "Codename",                     Style::Text},
  {F(Panel7),  "Panel7",  nullptr,    64,  104, 121, 25,  "",                             Style::Field},
  {F(Label25), "Label25", nullptr,    8,   144, 0,   0,   "Cpu speed ",                   Style::Text},
  {F(Panel8),  "Panel8",  nullptr,    64,  136, 161, 25,  "",                             Style::Field},
  {F(Label2),  "Label2",  nullptr,    24,  168, 0,   0,   "FeatureSet",                   Style::Heading},
  {F(Label26), "Label26", nullptr,    208, 168, 0,   0,   "Cache info",                   Style::Heading},
  {F(Panel6),  "Panel6",  nullptr,    64,  200, 49,  193, "",                             Style::Field},
  {F(Label14), "Label14", nullptr,    8,   208, 0,   0,   "3dnow",                        Style::Text},
  {F(Label12), "Label12", F(Panel6),  8,   8,   0,   0,   "Label12",                      Style::Text},
  {F(Label15), "Label15", nullptr,    8,   232, 0,   0,   "3dnowExt",                     Style::Text},
  {F(Label13), "Label13", F(Panel6),  8,   32,  0,   0,   "Label13",                      Style::Text},
  {F(Label18), "Label18", nullptr,    8,   256, 0,   0,   "SSE",                          Style::Text},
  {F(Label16), "Label16", F(Panel6),  8,   56,  0,   0,   "Label16",                      Style::Text},
  {F(Label23), "Label23", nullptr,    8,   280, 0,   0,   "SSE2",                         Style::Text},
  {F(Label22), "Label22", F(Panel6),  8,   80,  0,   0,   "Label22",                      Style::Text},
  {F(Label20), "Label20", nullptr,    8,   304, 0,   0,   "MMX",                          Style::Text},
  {F(Label21), "Label21", F(Panel6),  8,   104, 0,   0,   "Label21",                      Style::Text},
  {F(Label3),  "Label3",  nullptr,    8,   328, 0,   0,   "MMXExt",                       Style::Text},
  {F(Label4),  "Label4",  F(Panel6),  8,   128, 0,   0,   "Label4",                       Style::Text},
  {F(Label19), "Label19", nullptr,    8,   352, 0,   0,   "Serial Nr",                    Style::Text},
  {F(Label17), "Label17", F(Panel6),  8,   152, 0,   0,   "Label17",                      Style::Text},
  {F(Label43), "Label43", nullptr,    8,   376, 0,   0,   "Acpi",                         Style::Text},
  {F(Label44), "Label44", F(Panel6),  8,   176, 0,   0,   "Label44",                      Style::Text},
  {F(Panel9),  "Panel9",  nullptr,    200, 200, 81,  193, "",                             Style::Field},
  {F(Label27), "Label27", nullptr,    120, 208, 0,   0,   "L1 Code cache",                Style::Text},
  {F(Label28), "Label28", F(Panel9),  69,  8,   3,   0,   "",                             Style::RightText},
  {F(Label29), "Label29", nullptr,    120, 232, 0,   0,   "L1 Data cache",                Style::Text},
  {F(Label32), "Label32", F(Panel9),  69,  32,  3,   0,   "",                             Style::RightText},
  {F(Label30), "Label30", nullptr,    120, 256, 0,   0,   "L1 cache size",                Style::Text},
  {F(Label33), "Label33", F(Panel9),  69,  56,  3,   0,   "",                             Style::RightText},
  {F(Label31), "Label31", nullptr,    120, 280, 0,   0,   "L2 cache size",                Style::Text},
  {F(Label34), "Label34", F(Panel9),  70,  80,  3,   0,   "",                             Style::RightText},
  {F(Label36), "Label36", nullptr,    120, 304, 0,   0,   "L1 cache speed",               Style::Text},
  {F(Label38), "Label38", F(Panel9),  11,  104, 0,   0,   "",                             Style::Text},
  {F(Label37), "Label37", nullptr,    120, 328, 0,   0,   "L2 cache speed",               Style::Text},
  {F(Label39), "Label39", F(Panel9),  11,  128, 0,   0,   "",                             Style::Text},
  {F(Label51), "Label51", nullptr,    120, 352, 0,   0,   "L3 Cache size",                Style::Greyed},
  {F(Label52), "Label52", nullptr,    120, 376, 0,   0,   "L3 Cache speed",               Style::Greyed},
  {F(Panel11), "Panel11", nullptr,    48,  400, 121, 17,  "",                             Style::FramedField},
  {F(Panel12), "Panel12", nullptr,    173, 400, 108, 17,  "",                             Style::FramedField},
  {F(Panel10), "Panel10", nullptr,    48,  424, 233, 17,  "",                             Style::FramedField},
  {F(Label40), "Label40", nullptr,    0,   448, 0,   0,   "Cpu serial nr.: ",             Style::Text},
  {F(Label49), "Label49", nullptr,    72,  448, 0,   0,   "Label49",                      Style::Text},
  {F(Label11), "Label11", nullptr,    0,   464, 0,   0,   "(c) 2026 the Quarzel authors", Style::Text},
  {F(Label35), "Label35", nullptr,    248, 464, 0,   0,   "Build 55",                     Style::Text},
};

struct ButtonRow {
  ButtonField field;
  const char* name;
  int left, top, width, height;
  const char* text;
  int tabOrder;
  ClickHandler onClick;
};

const ButtonRow kButtons[] = {
  // field        name       left top w   h   text        tab  handler
  {F(Button1), "Button1", 248, 0,  43, 33, "Infofile", 0,   F(Button1Click)},
  {F(Button4), "Button4", 248, 40, 43, 33, "Update",   2,   F(Button4Click)},
  {F(Button2), "Button2", 248, 80, 43, 33, "Exit",     1,   F(Button2Click)},
};
// clang-format on
#undef F

const TFont kHeadingFont{"MS Sans Serif", 10, true};

void ApplyStyle(TLabel& label, Style style) {
  switch (style) {
    case Style::Heading:
      label.SetFont(kHeadingFont);
      break;
    case Style::Greyed:
      label.SetEnabled(false);
      break;
    case Style::RightText:
      label.SetAlignment(TAlignment::taRightJustify);
      break;
    default:
      break;
  }
}

void ApplyStyle(TPanel& panel, Style style) {
  panel.SetBevels(TBevelCut::bvLowered,
                  style == Style::FramedField ? TBevelCut::bvLowered : TBevelCut::bvNone);
}

}  // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
  LoadLayout();
  OnCreate = [this](TComponent* Sender) { FormCreate(Sender); };
  AfterConstruction();
}

void TForm1::LoadLayout() {
  SetName("Form1");
  SetCaption("Quarzel");
  SetBounds(306, 136, 294, 479);

  for (const ControlRow& row : kControls) {
    TWinControl& parent = row.parent ? static_cast<TWinControl&>(*(this->*row.parent)) : *this;
    std::visit(
        [&](auto field) {
          using Control = std::remove_pointer_t<std::remove_reference_t<decltype(this->*field)>>;
          // The style comes before the bounds: it decides which edge an
          // auto-sized label keeps.
          auto* control = new Control(this);
          control->SetName(row.name);
          control->SetParent(&parent);
          ApplyStyle(*control, row.style);
          control->SetBounds(row.left, row.top, row.width, row.height);
          control->SetCaption(row.text);
          this->*field = control;
        },
        row.field);
  }
  for (const ButtonRow& row : kButtons) {
    auto* button = PlaceControl<TButton>(*this, *this, row.name, row.left, row.top, row.width,
                                         row.height, row.text);
    button->SetTabOrder(row.tabOrder);
    button->OnClick = [this, handler = row.onClick](TComponent* Sender) {
      (this->*handler)(Sender);
    };
    this->*row.field = button;
  }
}

void TForm1::FormCreate(TComponent*) {}

void TForm1::Button1Click(TComponent*) {}

void TForm1::Button2Click(TComponent*) { Close(); }

void TForm1::Button4Click(TComponent*) {}

}  // namespace quarzel
