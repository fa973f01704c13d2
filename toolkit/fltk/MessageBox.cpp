// Message boxes in the manner the program expects: a caption, an icon, the
// text, and OK or Yes and No. They stay above the splash window, which is
// itself kept on top while the main window is being built.
//
// A box is modal within FLTK only: the program's other windows ignore input
// while it is up, but the window manager never sees them disabled, so when
// the box goes it gives the focus back to the window that had it before.
// The control that had it there gets it back here.

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/WinApi.h"
#include "toolkit/fltk/Internal.h"

namespace quarzel::fltk {

namespace {

constexpr int kIconSize = 32;
constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kTextWidth = 420;
constexpr int kFontSize = 13;

struct IconStyle {
  uint32_t flag;
  Fl_Color colour;
  const char* symbol;
};

// clang-format off
const IconStyle kIcons[] = {
  // type flag           circle colour                   symbol
  {MB_ICONERROR,       fl_rgb_color(200, 30, 30),   "X"},
  {MB_ICONQUESTION,    fl_rgb_color(30, 80, 190),   "?"},
  {MB_ICONINFORMATION, fl_rgb_color(30, 80, 190),   "i"},
};
// clang-format on

const IconStyle* IconFor(uint32_t type) {
  for (const IconStyle& icon : kIcons) {
    if ((type & 0xF0) == icon.flag) return &icon;
  }
  return nullptr;
}

class Icon : public Fl_Widget {
 public:
  Icon(int x, int y, const IconStyle& style)
      : Fl_Widget(x, y, kIconSize, kIconSize), style_(style) {}

  void draw() override {
    fl_color(style_.colour);
    fl_pie(x(), y(), w(), h(), 0, 360);
    fl_color(FL_WHITE);
    fl_font(FL_HELVETICA_BOLD, 20);
    fl_draw(style_.symbol, x(), y(), w(), h(), FL_ALIGN_CENTER, nullptr, 0);
  }

 private:
  const IconStyle& style_;
};

class Text : public Fl_Widget {
 public:
  Text(int x, int y, int w, int h, const std::string& text) : Fl_Widget(x, y, w, h), text_(text) {}

  void draw() override {
    fl_font(FL_HELVETICA, kFontSize);
    fl_color(FL_FOREGROUND_COLOR);
    fl_draw(text_.c_str(), x(), y(), w(), h(), FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP,
            nullptr, 0);
  }

 private:
  std::string text_;
};

class MessageWindow : public Fl_Double_Window {
 public:
  MessageWindow(int w, int h, bool yesNo) : Fl_Double_Window(w, h), yesNo_(yesNo) {
    callback([](Fl_Widget* widget, void*) {
      // A Yes/No question must be answered; an OK box closes as OK.
      auto* window = static_cast<MessageWindow*>(widget);
      if (!window->yesNo_) window->Answer(IDOK);
    });
  }

  void Answer(int answer) {
    answer_ = answer;
    hide();
  }
  int answer() const { return answer_; }

 private:
  bool yesNo_;
  int answer_ = 0;
};

// The program's texts break lines as Windows message boxes do: a carriage
// return, a line feed, or the two together end a line. FLTK breaks only at
// a line feed and would draw a carriage return as "^M".
std::string WithLineFeeds(const std::string& text) {
  std::string lines;
  lines.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      lines += text[i];
    } else {
      lines += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return lines;
}

struct ButtonDef {
  const char* caption;
  int answer;
};

// The widget that had the keyboard before a box, focused again once the box
// is gone, unless the user has put the focus elsewhere meanwhile. A window
// manager that gives the window back its focus has usually done so already.
void GiveFocusBack(Fl_Widget_Tracker& focused) {
  Fl_Widget* widget = focused.widget();
  if (!widget || Fl::focus() == widget || (Fl::focus() && Fl::focus()->top_window()->shown())) {
    return;
  }
  if (widget->top_window()->shown() && widget->visible_r() && widget->active_r()) {
    widget->take_focus();
  }
}

}  // namespace

int ShowMessageBox(const std::string& message, const std::string& caption, uint32_t type) {
  Fl_Widget_Tracker focused(Fl::focus());
  const std::string text = WithLineFeeds(message);
  const bool yesNo = (type & 0x0F) == MB_YESNO;
  const IconStyle* icon = IconFor(type);

  fl_font(FL_HELVETICA, kFontSize);
  int textW = kTextWidth, textH = 0;
  fl_measure(text.c_str(), textW, textH, 0);
  const int textX = kMargin + (icon ? kIconSize + kMargin : 0);
  const int buttons = yesNo ? 2 : 1;
  const int buttonsW = buttons * kButtonWidth + (buttons - 1) * 8;
  const int w = std::max({textX + textW + kMargin, buttonsW + 2 * kMargin, 240});
  const int bodyH = std::max(icon ? kIconSize : 0, textH);
  const int h = kMargin + bodyH + kMargin + kButtonHeight + kMargin;

  MessageWindow window(w, h, yesNo);
  window.copy_label(caption.c_str());
  if (icon) new Icon(kMargin, kMargin, *icon);
  new Text(textX, kMargin + std::max(0, (kIconSize - textH) / 2), textW, textH, text);
  const ButtonDef yesNoButtons[] = {{"Yes", IDYES}, {"No", IDNO}};
  const ButtonDef okButton[] = {{"OK", IDOK}};
  const ButtonDef* defs = yesNo ? yesNoButtons : okButton;
  int x = (w - buttonsW) / 2;
  for (int i = 0; i < buttons; ++i, x += kButtonWidth + 8) {
    Fl_Button* button =
        i == 0 ? new Fl_Return_Button(x, h - kMargin - kButtonHeight, kButtonWidth, kButtonHeight)
               : new Fl_Button(x, h - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
    button->label(defs[i].caption);
    button->labelsize(kFontSize);
    button->callback(
        [](Fl_Widget* widget, void* answer) {
          static_cast<MessageWindow*>(widget->window())
              ->Answer(static_cast<int>(reinterpret_cast<intptr_t>(answer)));
        },
        reinterpret_cast<void*>(static_cast<intptr_t>(defs[i].answer)));
  }
  window.end();
  window.set_modal();
  window.size_range(w, h, w, h);
  window.position((Fl::w() - w) / 2, (Fl::h() - h) / 2);
  ShowWithHints(window, {true, true});
  while (window.shown()) Fl::wait();
  GiveFocusBack(focused);
  return window.answer();
}

}  // namespace quarzel::fltk
