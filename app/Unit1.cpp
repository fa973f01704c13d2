/*
 * Builds the main window from tables and fills it with the processor, memory and system values its
 * queries return. LoadLayout creates the controls and then the two components; FormCreate writes
 * the captions and, beside them, the figures in shown_. The speed and cache fields go through an
 * ordered rule table in which later matching rows overwrite earlier ones. The rules share
 * SpeedText, so the first measurement has to be in it before they run. The button handlers and the
 * report work on the filled window, reading its captions or refreshing the memory panels.
 */
#include "app/Unit1.h"

#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/TextHelpers.h"
#include "catalogue/Codenames.h"
#include "platform/Registry.h"
#include "platform/ReportFile.h"
#include "processor/Cache.h"
#include "processor/Clock.h"
#include "processor/Facade.h"
#include "processor/Features.h"
#include "processor/Naming.h"
#include "processor/Vendor.h"

namespace quarzel {

TForm1* Form1 = nullptr;
// The clock speed without its unit, at most 8 characters. FormCreate sets it from the first
// measurement and a rule with a remeasureMs replaces it; cells evaluated afterwards show the new
// text, while captions already written keep the old one.
std::string SpeedText;
std::string L2SpeedText;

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

// LoadLayout creates the controls in table order, so a row's parent must stand above it: Panel6
// comes before Label12, which sits in it. ValueControls and the form's facts walk the same rows,
// which makes the order here their order too.
struct ControlRow {
  std::variant<LabelField, PanelField> field;
  const char* name;
  PanelField parent;  // null: on the form
  // Counted from the parent: Label12 has top 8 inside Panel6 at top 200, level with its title
  // Label14 at 208 on the form. A width and height of 0 leave the size to the auto-sized label.
  int left, top, width, height;
  const char* text;
  Style style;
  // nullptr: the caption is the layout's own. Otherwise start-up writes it,
  // and it shows the fact of quarzel-report's JSON of that name ("" none of
  // its own: the serial number's title, which goes and comes with it).
  const char* fact;
  // A name and not a pointer, so a title can refer to a control of a later row: Label6 is created
  // before Panel1.
  const char* captions = nullptr;  // a label's: the control it names for screen readers
};

#define F(name) &TForm1::name
// clang-format off
const ControlRow kControls[] = {
  // field     name       parent     left top  w    h    text                            style               fact, captions
  {F(Label6),  "Label6",  nullptr,    8,   8,   0,   0,   "Vendor ",                      Style::Text,        nullptr, "Panel1"},
  {F(Panel1),  "Panel1",  nullptr,    64,  8,   161, 17,  "",                             Style::Field,       "processor.vendor_id"},
  {F(Label7),  "Label7",  nullptr,    8,   48,  0,   0,   "Processor",                    Style::Text,        nullptr, "Panel3"},
  {F(Panel3),  "Panel3",  nullptr,    64,  40,  161, 25,  "",                             Style::Field,       "processor.name"},
  {F(Label8),  "Label8",  nullptr,    8,   80,  0,   0,   "Family",                       Style::Text,        nullptr, "Panel4"},
  {F(Panel4),  "Panel4",  nullptr,    42,  72,  26,  25,  "",                             Style::Field,       "processor.family"},
  {F(Label9),  "Label9",  nullptr,    72,  80,  0,   0,   "Model",                        Style::Text,        nullptr, "Panel5"},
  {F(Panel5),  "Panel5",  nullptr,    104, 72,  25,  25,  "",                             Style::Field,       "processor.model"},
  {F(Label1),  "Label1",  nullptr,    136, 80,  0,   0,   "Stepping",                     Style::Text,        nullptr, "Panel2"},
  {F(Panel2),  "Panel2",  nullptr,    184, 72,  41,  25,  "",                             Style::Field,       "processor.stepping_name"},
  {F(Label10), "Label10", nullptr,    8,   112, 0,   0,   "Codename",                     Style::Text,        nullptr, "Panel7"},
  {F(Panel7),  "Panel7",  nullptr,    64,  104, 121, 25,  "",                             Style::Field,       "processor.codename"},
  {F(Label25), "Label25", nullptr,    8,   144, 0,   0,   "Cpu speed ",                   Style::Text,        nullptr, "Panel8"},
  {F(Panel8),  "Panel8",  nullptr,    64,  136, 161, 25,  "",                             Style::Field,       "processor.clock_mhz"},
  {F(Label2),  "Label2",  nullptr,    24,  168, 0,   0,   "FeatureSet",                   Style::Heading,     nullptr, "Panel6"},
  {F(Label26), "Label26", nullptr,    208, 168, 0,   0,   "Cache info",                   Style::Heading,     nullptr, "Panel9"},
  {F(Panel6),  "Panel6",  nullptr,    64,  200, 49,  193, "",                             Style::Field,       nullptr},
  {F(Label14), "Label14", nullptr,    8,   208, 0,   0,   "3dnow",                        Style::Text,        nullptr, "Label12"},
  {&TForm1::Label12, "Label12", F(Panel6),  8,   8,   0,   0,   "Label12",                      Style::Text,        "processor.features.amd_3dnow"},
  {F(Label15), "Label15", nullptr,    8,   232, 0,   0,   "3dnowExt",                     Style::Text,        nullptr, "Label13"},
  {&TForm1::Label13, "Label13", F(Panel6),  8,   32,  0,   0,   "Label13",                      Style::Text,        "processor.features.amd_3dnow_ext"},
  {F(Label18), "Label18", nullptr,    8,   256, 0,   0,   "SSE",                          Style::Text,        nullptr, "Label16"},
  {&TForm1::Label16, "Label16", F(Panel6),  8,   56,  0,   0,   "Label16",                      Style::Text,        "processor.features.sse"},
  {F(Label23), "Label23", nullptr,    8,   280, 0,   0,   "SSE2",                         Style::Text,        nullptr, "Label22"},
  {&TForm1::Label22, "Label22", F(Panel6),  8,   80,  0,   0,   "Label22",                      Style::Text,        "processor.features.sse2"},
  {F(Label20), "Label20", nullptr,    8,   304, 0,   0,   "MMX",                          Style::Text,        nullptr, "Label21"},
  {&TForm1::Label21, "Label21", F(Panel6),  8,   104, 0,   0,   "Label21",                      Style::Text,        "processor.features.mmx"},
  {F(Label3),  "Label3",  nullptr,    8,   328, 0,   0,   "MMXExt",                       Style::Text,        nullptr, "Label4"},
  {&TForm1::Label4,  "Label4",  F(Panel6),  8,   128, 0,   0,   "Label4",                       Style::Text,        "processor.features.mmx_ext"},
  {F(Label19), "Label19", nullptr,    8,   352, 0,   0,   "Serial Nr",                    Style::Text,        nullptr, "Label17"},
  {&TForm1::Label17, "Label17", F(Panel6),  8,   152, 0,   0,   "Label17",                      Style::Text,        "processor.features.serial_number"},
  {F(Label43), "Label43", nullptr,    8,   376, 0,   0,   "Acpi",                         Style::Text,        nullptr, "Label44"},
  {&TForm1::Label44, "Label44", F(Panel6),  8,   176, 0,   0,   "Label44",                      Style::Text,        "processor.features.acpi"},
  {F(Panel9),  "Panel9",  nullptr,    200, 200, 81,  193, "",                             Style::Field,       nullptr},
  {F(Label27), "Label27", nullptr,    120, 208, 0,   0,   "L1 Code cache",                Style::Text,        nullptr, "Label28"},
  {F(Label28), "Label28", F(Panel9),  69,  8,   3,   0,   "",                             Style::RightText,   "processor.caches.l1_code_kb"},
  {F(Label29), "Label29", nullptr,    120, 232, 0,   0,   "L1 Data cache",                Style::Text,        nullptr, "Label32"},
  {F(Label32), "Label32", F(Panel9),  69,  32,  3,   0,   "",                             Style::RightText,   "processor.caches.l1_data_kb"},
  {F(Label30), "Label30", nullptr,    120, 256, 0,   0,   "L1 cache size",                Style::Text,        nullptr, "Label33"},
  {F(Label33), "Label33", F(Panel9),  69,  56,  3,   0,   "",                             Style::RightText,   "processor.caches.l1_total_kb"},
  {F(Label31), "Label31", nullptr,    120, 280, 0,   0,   "L2 cache size",                Style::Text,        nullptr, "Label34"},
  {F(Label34), "Label34", F(Panel9),  70,  80,  3,   0,   "",                             Style::RightText,   "processor.caches.l2_kb"},
  {F(Label36), "Label36", nullptr,    120, 304, 0,   0,   "L1 cache speed",               Style::Text,        nullptr, "Label38"},
  {F(Label38), "Label38", F(Panel9),  11,  104, 0,   0,   "",                             Style::Text,        "processor.caches.l1_speed_mhz"},
  {F(Label37), "Label37", nullptr,    120, 328, 0,   0,   "L2 cache speed",               Style::Text,        nullptr, "Label39"},
  {F(Label39), "Label39", F(Panel9),  11,  128, 0,   0,   "",                             Style::Text,        "processor.caches.l2_speed_mhz"},
  {F(Label51), "Label51", nullptr,    120, 352, 0,   0,   "L3 Cache size",                Style::Greyed,      nullptr},
  {F(Label52), "Label52", nullptr,    120, 376, 0,   0,   "L3 Cache speed",               Style::Greyed,      nullptr},
  {F(Panel11), "Panel11", nullptr,    48,  400, 121, 17,  "",                             Style::FramedField, "system.memory_total_mb"},
  {F(Panel12), "Panel12", nullptr,    173, 400, 108, 17,  "",                             Style::FramedField, "system.memory_free_mb"},
  {F(Panel10), "Panel10", nullptr,    48,  424, 233, 17,  "",                             Style::FramedField, "system.os"},
  {F(Label40), "Label40", nullptr,    0,   448, 0,   0,   "Cpu serial nr.: ",             Style::Text,        "", "Label49"},
  {F(Label49), "Label49", nullptr,    72,  448, 0,   0,   "Label49",                      Style::Text,        "processor.serial_number"},
  {F(Label11), "Label11", nullptr,    0,   464, 0,   0,   "(c) 2026 the Quarzel authors", Style::Text,        nullptr},
  {F(Label35), "Label35", nullptr,    248, 464, 0,   0,   "Build 55",                     Style::Text,        nullptr},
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
  // field     name       left top w   h   text        tab  handler
  {F(Button1), "Button1", 248, 0,  43, 33, "Infofile", 0,   F(Button1Click)},
  {F(Button4), "Button4", 248, 40, 43, 33, "Update",   2,   F(Button4Click)},
  {F(Button2), "Button2", 248, 80, 43, 33, "Exit",     1,   F(Button2Click)},
};
// clang-format on
#undef F

const TFont kHeadingFont{"MS Sans Serif", 10, true};

// --- the feature rows --------------------------------------------------------

bool HasSSE2() { return CpuStdFeature(std_feature::kSSE2); }
bool HasACPI() { return CpuStdFeature(std_feature::kACPI); }

struct FeatureRow {
  LabelField value;
  bool (*query)();  // null: the serial number, which also fills the line below
  bool greyedWhenNo;
  bool WindowFeatures::*shown;
};

// clang-format off
const FeatureRow kFeatureRows[] = {
  // value label        query        greyed when "No"  shown as
  {&TForm1::Label12,    Cpu3DNow,    true,             &WindowFeatures::amd3dnow},
  {&TForm1::Label13,    Cpu3DNowExt, true,             &WindowFeatures::amd3dnowExt},
  {&TForm1::Label16,    CpuSSE,      true,             &WindowFeatures::sse},
  {&TForm1::Label17,    nullptr,     true,             &WindowFeatures::serialNumber},
  {&TForm1::Label21,    CpuMMX,      true,             &WindowFeatures::mmx},
  {&TForm1::Label4,     CpuMMXExt,   true,             &WindowFeatures::mmxExt},
  {&TForm1::Label22,    HasSSE2,     false,            &WindowFeatures::sse2},
  {&TForm1::Label44,    HasACPI,     true,             &WindowFeatures::acpi},
};
// clang-format on

// --- the cache and clock rules -----------------------------------------------

// Where a rule takes the L1 sizes from, and how it shows them.
struct L1Source {
  int32_t (*code)();
  int32_t (*data)();
  const char* lead;  // blanks before each size; never before the total
};

// For a size of 64 this one gives "64 kb" and kExtL1 "  64 kb"; the figures are the same.
const L1Source kCpuL1{CpuL1CodeCache, CpuL1DataCache, ""};
const L1Source kExtL1{ExtL1CodeCache, ExtL1DataCache, "  "};

// What a rule writes into one field.
enum class Put {
  Keep,       // nothing: the field keeps what it shows
  Speed,      // SpeedText + " Mhz"
  HalfSpeed,  // L2SpeedText := half of SpeedText; L2SpeedText + " Mhz"
  Code,       // the rule's L1 code cache size + " kb"
  Data,       // the rule's L1 data cache size + " kb"
  Total,      // their sum + " kb"
  L2,         // two blanks, CpuL2Cache + " kb"
  Size,       // a fixed size + " kb"
  Text,       // a fixed text, which shows no single figure
};

// text is read for Put::Text alone and kilobytes for Put::Size alone; the other kinds take their
// value from SpeedText, the rule's L1 sizes or CpuL2Cache when the cell is evaluated.
struct Cell {
  Put put;
  const char* text = nullptr;
  int32_t kilobytes = 0;
};

constexpr Cell keep{Put::Keep};
constexpr Cell S{Put::Speed};
constexpr Cell halfS{Put::HalfSpeed};
constexpr Cell code{Put::Code};
constexpr Cell data{Put::Data};
constexpr Cell total{Put::Total};
constexpr Cell l2{Put::L2};
constexpr Cell Kb(int32_t kilobytes) { return {Put::Size, nullptr, kilobytes}; }
// The text goes out as it stands, so it brings its own unit where it has one ("128 or 256 kb"),
// and the figure an earlier rule left in that field is cleared.
constexpr Cell Text(const char* text) { return {Put::Text, text}; }

struct Rule {
  const char* vendor;   // null: every vendor
  bool (*applies)();    // asks the library anew each time
  int32_t remeasureMs;  // 0: SpeedText stays; else measured again first
  // Null where no cell of the row is code, data or total. Such a cell under a null source would
  // show the zeros that L1Sizes starts with.
  const L1Source* l1;
  // Panel8, Label28, Label32, Label33, Label34, Label38, Label39
  Cell fields[7];
};

// Leaves the choice to the vendor alone. The rows that use it stand first among their vendor's
// rows, so that the narrower ones below can correct single fields; moved down, they would
// overwrite those corrections.
bool Always() { return true; }

// Tried in this order; every rule that applies overwrites what earlier ones wrote.
// clang-format off
const Rule kRules[] = {
  // vendor         condition                                                    re-measure L1 sizes
  //  {Panel8, Label28,       Label32,        Label33,        Label34,               Label38, Label39}
  {kIntelVendorId, Always,                                                      0,    &kCpuL1,
     {S,    code,           data,           total,          l2,                    S,    keep}},
  {kIntelVendorId, [] { return GetIntelL2Size() == 512; },                     3500, nullptr,
     {keep, keep,           keep,           keep,           Kb(512),               S,    halfS}},
  {kIntelVendorId, [] { return GetBrandIndex() == 2 && GetIntelL2Size() == 256; }, 0, nullptr,
     {keep, keep,           keep,           keep,           keep,                  keep, S}},
  {kIntelVendorId, [] { return GetBrandIndex() == 1; },                        0,    nullptr,
     {S,    keep,           keep,           keep,           Kb(128),               S,    S}},
  {kIntelVendorId, [] { return GetCodename() == "A80503, P55"; },              0,    nullptr,
     {keep, Kb(16),         Kb(16),         Kb(32),         Text("N/A"),           S,    keep}},
  {kAMDVendorId,   Always,                                                      0,    &kExtL1,
     {S,    code,           data,           total,          keep,                  S,    S}},
  {kAMDVendorId,   [] { return GetSteppingName() == "0 (A0)"; },               0,    nullptr,
     {keep, keep,           keep,           keep,           Kb(64),                keep, keep}},
  {nullptr,        [] { return GetCodename() == "Thunderbird"; },              0,    &kExtL1,
     {S,    code,           data,           total,          Kb(256),               S,    S}},
  {nullptr,        [] { return GetCodename() == "Argon"; },                    0,    &kExtL1,
     {S,    code,           data,           total,          Kb(512),               S,    Text("N/A")}},
  {nullptr,        [] { return GetCodename() == "Pluto"; },                    5500, &kExtL1,
     {S,    code,           data,           total,          Kb(512),               S,    Text("N/A")}},
  {nullptr,        [] { return FamilyModelKey == "56"; },                      0,    &kExtL1,
     {S,    code,           data,           total,          Text("External"),      S,    Text("N/A")}},
  {nullptr,        [] { return FamilyModelKey == "57"; },                      0,    &kExtL1,
     {S,    code,           data,           total,          Text("External"),      S,    Text("N/A")}},
  {nullptr,        [] { return FamilyModelKey == "58"; },                      0,    &kExtL1,
     {S,    code,           data,           total,          Text("External"),      S,    Text("N/A")}},
  {nullptr,        [] { return FamilyModelKey == "59"; },                      0,    &kExtL1,
     {S,    code,           data,           total,          Kb(256),               S,    S}},
  {nullptr,        [] { return FamilyModelKey == "513"; },                     0,    &kExtL1,
     {keep, code,           data,           total,          Text("128 or 256 kb"), S,    S}},
};
// clang-format on

// What a cell writes into its field: the caption, and the figure it shows.
struct Written {
  std::string caption;
  std::optional<Figure> figure;  // nullopt: no single figure
};

// The figure is read from the bare speed, since FigureOf refuses a text with " Mhz" behind the
// digits. A speed that is no figure still gives a caption, with nullopt beside it.
Written Megahertz(const std::string& speed) { return {speed + " Mhz", UserFigure(speed)}; }

// The digits are made here without any separator, so the figure needs no parsing. lead pads the
// caption only: a lead of two blanks and a size of 64 give "  64 kb" and the figure "64".
Written Kilobytes(const char* lead, int32_t size) {
  const std::string digits = std::to_string(size);
  return {lead + digits + " kb", Figure{digits, static_cast<double>(size)}};
}

struct L1Sizes {
  int32_t code = 0;
  int32_t data = 0;
  const char* lead = "";
};

// Works out a cell's content without touching the field. For Put::Keep it returns an empty
// caption, which would wipe the field if written, so the caller has to skip such cells first.
Written CellContent(const Cell& cell, const L1Sizes& sizes) {
  switch (cell.put) {
    case Put::Speed:
      return Megahertz(SpeedText);
    case Put::HalfSpeed:
      // A lasting side effect: the half is taken from SpeedText as it is now, so a new measurement
      // for the same rule has to come before its cells.
      L2SpeedText = HalfSpeedText(SpeedText);
      return Megahertz(L2SpeedText);
    case Put::Code:
      return Kilobytes(sizes.lead, sizes.code);
    case Put::Data:
      return Kilobytes(sizes.lead, sizes.data);
    case Put::Total:
      return Kilobytes("", sizes.code + sizes.data);
    case Put::L2:
      return Kilobytes("  ", CpuL2Cache());
    case Put::Size:
      return Kilobytes("", cell.kilobytes);
    case Put::Text:
      return {cell.text, std::nullopt};
    case Put::Keep:
      break;
  }
  return {};
}

// The registry key of the NT version texts, as the program has always opened it.
const char kNTVersionKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\";

void ApplyStyle(TLabel& label, Style style) {
  switch (style) {
    case Style::Heading:
      label.SetFont(kHeadingFont);
      break;
    case Style::Greyed:
      label.SetEnabled(false);
      break;
    // Label28, at left 69 and width 3, keeps its right edge at 72 and grows to the left as its
    // text gets longer.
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

// The handler is assigned after LoadLayout, since FormCreate dereferences the controls and
// components made there, and before AfterConstruction, so that it is in place by the time that
// runs.
TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
  LoadLayout();
  OnCreate = [this](TComponent* Sender) { FormCreate(Sender); };
  AfterConstruction();
}

// Every control is constructed with the form as its owner, even where its parent is a panel. The
// members are assigned row by row, which lets later rows use earlier controls.
void TForm1::LoadLayout() {
  SetName("Form1");
  SetCaption("Quarzel");
  SetBounds(306, 136, 294, 479);

  for (const ControlRow& row : kControls) {
    TWinControl& parent = row.parent ? static_cast<TWinControl&>(*(this->*row.parent)) : *this;
    // The lambda is compiled once per pointer type in the variant, with Control as TLabel or
    // TPanel taken from the member's own type, so a row cannot create the wrong kind of control
    // for its member.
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
          if constexpr (std::is_same_v<Control, TLabel>) {
            if (row.captions) control->SetFocusControl(row.captions);
          }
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

  // The values in reading order, and where they stand the dimmed L3 rows,
  // which have none: a listener meets them as a reader sees them.
  std::vector<TControl*> facts;
  // The test is on the pointer, not on the text: Label40's fact is "", which counts, so the serial
  // number's title is listed while a title with nullptr is not. The greyed L3 rows come in through
  // their style.
  for (const ControlRow& row : kControls) {
    if (row.fact || row.style == Style::Greyed) facts.push_back(FindAs<TControl>(*this, row.name));
  }
  SetFacts(std::move(facts));

  // The components come last, as the layout lists them; both measure or read
  // the system while they are constructed.
  CPUID1 = new TCPUID(this);
  CPUID1->SetName("CPUID1");
  VideVoze1 = new TVideVoze(this);
  VideVoze1->SetName("VideVoze1");
}

// Two orders matter here: the platform text is written before ShowWindowsVersion, which replaces
// it on NT, and SpeedText is set before ShowCachesAndClock, whose cells show it or halve it.
void TForm1::FormCreate(TComponent*) {
  shown_.osName = VideVoze1->OSPlatform() + " " + VideVoze1->OSVersion();
  Panel10->SetCaption(shown_.osName);
  ShowMemory();
  ShowWindowsVersion();
  // FixedSpeedText gives three decimals and pads to seven characters; the cut to 8 then drops
  // digits without rounding. With a point as separator, 733.4 gives "733.400" and 12345.678 gives
  // "12345.67".
  SpeedText = CutText(FixedSpeedText(CPUID1->GetExactCpuSpeed()), 8);
  // Kept as the clock unless a rule writes Panel8, which replaces it with the figure of its own
  // text; a new measurement alone does not change it.
  shown_.clockMhz = UserFigure(SpeedText);
  Panel7->SetCaption(GetCodename());
  Panel2->SetCaption(GetSteppingName());
  Panel4->SetCaption(std::to_string(CpuFamily()));
  Panel5->SetCaption(std::to_string(CpuModel()));
  Panel1->SetCaption(GetVendorID());
  Panel3->SetCaption(CpuName());
  ShowFeatures();
  ShowCachesAndClock();
}

// Asks VideVoze1 at every call, from FormCreate and again from the Update button. The figures are
// read from the bare number, since a whole caption would not parse: 523760 kilobytes give
// "511.48", the caption "Free: 511.48 mb Ram" and the figure 511.48.
void TForm1::ShowMemory() {
  const std::string free = FormatMegabytes(VideVoze1->dwAvailPhys());
  Panel12->SetCaption("Free: " + free + " mb Ram");
  shown_.memoryFreeMb = UserFigure(free);
  const std::string total = FormatMegabytes(VideVoze1->dwTotalPhys());
  Panel11->SetCaption("Total: " + total + " mb Ram");
  shown_.memoryTotalMb = UserFigure(total);
}

// On NT the platform and version numbers say little; the registry has the
// product's own name.
void TForm1::ShowWindowsVersion() {
  if (VideVoze1->OSPlatform() != "Windows NT") return;
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // A key that does not open reads as empty texts below.
  registry.OpenKey(kNTVersionKey, false);
  const std::string product = registry.ReadString("ProductName");
  const std::string build = registry.ReadString("CurrentBuildNumber");
  Panel10->SetCaption(product + " Build " + build);
  shown_.osName = product;
  // An empty text, as a key that did not open gives, is recorded as no build number rather than as
  // an empty one.
  shown_.osBuild = build.empty() ? std::nullopt : std::optional(build);
}

// Labels are greyed here but not enabled again, so the method expects the controls as LoadLayout
// left them.
void TForm1::ShowFeatures() {
  for (const FeatureRow& row : kFeatureRows) {
    TLabel* value = this->*row.value;
    // The row without a query goes through ShowSerialNumber, which also writes or blanks the line
    // at the bottom, so its "Yes" and that line come from one answer.
    const bool yes = row.query ? row.query() : ShowSerialNumber();
    value->SetCaption(yes ? "Yes" : "No");
    shown_.features.*row.shown = yes;
    if (!yes && row.greyedWhenNo) value->SetEnabled(false);
  }
}

// The serial-number line at the bottom shows the number, or disappears.
bool TForm1::ShowSerialNumber() {
  const std::string serial = CpuSerialNumber();
  // Neither the empty text nor "0" is a serial number.
  if (serial > "0") {
    // The comparison above is of texts, character by character, not of numbers: "" and "0" fail,
    // while "0001" passes because it goes on after the same first character.
    Label49->SetCaption(serial);
    return true;
  }
  // The title goes with the number; otherwise "Cpu serial nr.: " would stand alone at the bottom.
  // The report then has an empty text for the number.
  for (TLabel* label : {Label49, Label40}) {
    label->SetEnabled(false);
    label->SetCaption("");
  }
  return false;
}

// Applies every matching rule in table order instead of stopping at the first. For an Intel
// processor with an L2 size of 512, the first row fills every field but the L2 speed; the second
// measures again, writes "512 kb", puts the new speed into Label38 and half of it into Label39,
// and leaves Panel8 with the earlier text. With a brand index of 1 as well, a later row writes the
// new speed to Panel8 too and replaces 512 with 128.
void TForm1::ShowCachesAndClock() {
  // In the order of Rule::fields, since both are indexed by the same i: a field moved here needs
  // its column moved in every rule.
  const std::pair<TControl*, std::optional<Figure>*> fields[] = {
      {Panel8, &shown_.clockMhz},           {Label28, &shown_.caches.l1CodeKb},
      {Label32, &shown_.caches.l1DataKb},   {Label33, &shown_.caches.l1TotalKb},
      {Label34, &shown_.caches.l2Kb},       {Label38, &shown_.caches.l1SpeedMhz},
      {Label39, &shown_.caches.l2SpeedMhz},
  };
  const std::string vendor = GetVendorID();
  for (const Rule& rule : kRules) {
    if (rule.vendor && vendor != rule.vendor) continue;
    if (!rule.applies()) continue;
    if (rule.remeasureMs) {
      // Done before the cells, so that Speed and HalfSpeed of this rule use the new value.
      // FloatText neither pads nor keeps trailing zeros: 733.5 gives "733.5" here, where
      // FormCreate's text would be "733.500".
      SpeedText = CutText(FloatText(MeasureClockSpeed(rule.remeasureMs)), 8);
    }
    L1Sizes sizes;
    // Both sizes are fetched once per rule, so the code, data and total cells of a row agree with
    // each other.
    if (rule.l1) sizes = {rule.l1->code(), rule.l1->data(), rule.l1->lead};
    for (size_t i = 0; i < std::size(fields); ++i) {
      if (rule.fields[i].put == Put::Keep) continue;
      Written written = CellContent(rule.fields[i], sizes);
      fields[i].first->SetCaption(written.caption);
      *fields[i].second = std::move(written.figure);
      // In kRules a Panel8 cell is Speed or Keep, so a write to it means that the field shows a
      // speed. ShowSpeedsAs needs to know, because clockMhz can hold the start-up figure while the
      // field is empty.
      if (fields[i].first == Panel8) clockFieldShowsSpeed_ = true;
    }
  }
}

// Puts text in place of the speeds shown and forgets their figures. The figure tells a speed from
// a plain text: Label39 with "N/A" has none and keeps its caption. As the figures are gone
// afterwards, a second call changes no caption.
void TForm1::ShowSpeedsAs(const std::string& text) {
  const std::tuple<TControl*, std::optional<Figure>*, bool> speeds[] = {
      {Panel8, &shown_.clockMhz, clockFieldShowsSpeed_},
      {Label38, &shown_.caches.l1SpeedMhz, true},
      {Label39, &shown_.caches.l2SpeedMhz, true},
  };
  for (const auto& [field, figure, shown] : speeds) {
    if (shown && figure->has_value()) field->SetCaption(text);
    figure->reset();
  }
}

// A screen reader hears what became of the click: the file written, or the
// error box that says why not.
void TForm1::Button1Click(TComponent*) {
  WriteReportFile("info.txt", ReportText(ReportLines()));
  Announce("info.txt was written");
}

void TForm1::Button2Click(TComponent*) { Close(); }

void TForm1::Button4Click(TComponent*) {
  ShowMemory();
  Announce(Panel12->Caption());
}

// Mixes two sources: the captions as they stand at the click, with their units and leading blanks,
// and fresh answers from the library for the vendor, full name, family, model, stepping, codename
// and signature. A text put in by ShowSpeedsAs therefore appears in the speed lines.
std::vector<std::string> TForm1::ReportLines() {
  // A braced list is evaluated in order: each value is fetched in its line's turn.
  return {
      "Quarzel build55",
      "--------------------",
      "Vendor: " + GetVendorID(),
      "Processor: " + Panel3->Caption(),
      "cpuname2: " + CpuFullName(),
      "Family: " + std::to_string(GetFamily()),
      "Model: " + std::to_string(GetModel()),
      "Stepping: " + GetSteppingName(),
      "Codename: " + GetCodename(),
      "Processor speed: " + Panel8->Caption(),
      "AMD3dnow: " + Label12->Caption(),
      "AMD3dnowExtended:" + Label13->Caption(),
      "MMX: " + Label21->Caption(),
      "MMXextended: " + Label4->Caption(),
      "SSE:" + Label16->Caption(),
      "SSE2: " + Label22->Caption(),
      "Serial nr: " + Label17->Caption(),
      "L1 code cache size : " + Label28->Caption(),
      "L1 data cache size : " + Label32->Caption(),
      "L1 total cache size : " + Label33->Caption(),
      "L2 cache size   : " + Label34->Caption(),
      "L1 cache speed : " + Label38->Caption(),
      "L2 cache speed : " + Label39->Caption(),
      "Extra Info:",
      "Cpu signature" + std::to_string(GetSignature()),
      "Processor serial nr.:" + Label49->Caption(),
      "Windows version: " + Panel10->Caption(),
  };
}

// Works from the table, so no window has to exist. Label40 is included with its empty fact name,
// which callers have to expect; the greyed L3 rows, which the form's facts do list, are left out.
std::vector<ValueControl> ValueControls() {
  std::vector<ValueControl> controls;
  for (const ControlRow& row : kControls) {
    if (row.fact) controls.push_back({row.name, row.fact});
  }
  return controls;
}

// The last line gets its line break too, so the text ends with one; an empty list gives an empty
// text.
std::string ReportText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace quarzel
