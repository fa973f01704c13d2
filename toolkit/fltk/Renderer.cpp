// Forms on screen: each form becomes a window of fixed size whose widgets
// draw straight from the state of their controls.

// Fl_X tells whether a window is on screen yet.
#define FL_INTERNALS
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "toolkit/fltk/Internal.h"

namespace quarzel::fltk {

namespace {

Fl_Color TextColour(const TControl& control) {
  return control.Enabled() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR);
}

// Plain text: no symbols, no shortcut underlines, whatever the caption holds.
void DrawText(const TControl& control, int x, int y, int w, int h, Fl_Align align) {
  fl_font(FontFace(control.Font()), control.Font().PixelSize());
  fl_color(TextColour(control));
  fl_draw(control.Caption().c_str(), x, y, w, h, align, nullptr, 0);
}

class LabelWidget : public Fl_Widget {
 public:
  LabelWidget(const TLabel& label, int x, int y)
      : Fl_Widget(x, y, label.Width(), label.Height()), label_(label) {}

  void draw() override {
    const Fl_Align side = label_.Alignment() == TAlignment::taRightJustify ? FL_ALIGN_RIGHT
                          : label_.Alignment() == TAlignment::taCenter     ? FL_ALIGN_CENTER
                                                                           : FL_ALIGN_LEFT;
    DrawText(label_, x(), y(), w(), h(), side | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
  }

 private:
  const TLabel& label_;
};

void DrawBevel(int x, int y, int w, int h, TBevelCut cut) {
  if (cut == TBevelCut::bvNone) return;
  const Fl_Color light = FL_WHITE;
  const Fl_Color dark = fl_rgb_color(128, 128, 128);
  fl_color(cut == TBevelCut::bvLowered ? dark : light);
  fl_xyline(x, y, x + w - 1);
  fl_yxline(x, y, y + h - 1);
  fl_color(cut == TBevelCut::bvLowered ? light : dark);
  fl_xyline(x, y + h - 1, x + w - 1);
  fl_yxline(x + w - 1, y, y + h - 1);
}

class PanelWidget : public Fl_Group {
 public:
  PanelWidget(const TPanel& panel, int x, int y)
      : Fl_Group(x, y, panel.Width(), panel.Height()), panel_(panel) {
    end();
  }

  void draw() override {
    fl_color(FL_BACKGROUND_COLOR);
    fl_rectf(x(), y(), w(), h());
    DrawBevel(x(), y(), w(), h(), panel_.BevelOuter());
    DrawBevel(x() + 1, y() + 1, w() - 2, h() - 2, panel_.BevelInner());
    fl_push_clip(x() + 2, y() + 2, w() - 4, h() - 4);
    DrawText(panel_, x(), y(), w(), h(), FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
    fl_pop_clip();
    // Like any window, a panel shows its controls only within its bounds.
    fl_push_clip(x(), y(), w(), h());
    draw_children();
    fl_pop_clip();
  }

 private:
  const TPanel& panel_;
};

class ButtonWidget : public Fl_Button {
 public:
  ButtonWidget(TButton& button, int x, int y)
      : Fl_Button(x, y, button.Width(), button.Height()), button_(button) {
    callback([](Fl_Widget* widget, void*) { static_cast<ButtonWidget*>(widget)->button_.Click(); });
    Follow();
  }

  void Follow() {
    copy_label(button_.Caption().c_str());
    labelfont(FontFace(button_.Font()));
    labelsize(button_.Font().PixelSize());
  }

 private:
  TButton& button_;
};

class ImageWidget : public Fl_Widget {
 public:
  ImageWidget(const TImage& image, int x, int y) : Fl_Widget(x, y, image.Width(), image.Height()) {
    const TBitmap& picture = image.Picture();
    pixels_.reserve(picture.Pixels.size() * 3);
    for (uint16_t pixel : picture.Pixels) {
      for (int shift : {10, 5, 0}) {
        const int five = pixel >> shift & 31;
        pixels_.push_back(static_cast<unsigned char>(five << 3 | five >> 2));
      }
    }
    if (!picture.Pixels.empty()) {
      rgb_ = std::make_unique<Fl_RGB_Image>(pixels_.data(), picture.Width, picture.Height, 3);
    }
  }

  void draw() override {
    if (!rgb_) return;
    fl_push_clip(x(), y(), w(), h());
    rgb_->draw(x(), y());
    fl_pop_clip();
  }

 private:
  std::vector<unsigned char> pixels_;
  std::unique_ptr<Fl_RGB_Image> rgb_;
};

class FormWindow : public Fl_Double_Window {
 public:
  FormWindow(TForm& form, int x, int y)
      : Fl_Double_Window(x, y, form.Width(), form.Height()), form_(form) {
    end();
    size_range(form.Width(), form.Height(), form.Width(), form.Height());
    color(form.Color() == TColor::clWhite ? FL_WHITE : FL_BACKGROUND_COLOR);
    copy_label(form.Caption().c_str());
    callback([](Fl_Widget* widget, void*) { static_cast<FormWindow*>(widget)->CloseAsked(); });
  }

 private:
  void CloseAsked() {
    // Escape does not close a form, and a form without a system menu has no
    // way to be closed by the user.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    if (form_.BorderIcons() & biSystemMenu) form_.Close();
  }

  TForm& form_;
};

// Where a control sits in its window: its own position plus its parents'.
void WindowPosition(const TControl& control, int& x, int& y) {
  x = control.Left();
  y = control.Top();
  for (const TWinControl* parent = control.Parent(); parent && parent->Parent();
       parent = parent->Parent()) {
    x += parent->Left();
    y += parent->Top();
  }
}

class FltkRenderer : public Renderer {
 public:
  void ShowForm(TForm& form) override {
    FormWindow* window = Realise(form);
    if (window->shown()) {
      window->show();
      return;
    }
    WindowHints hints{form.FormStyle() == TFormStyle::fsStayOnTop,
                      (form.BorderIcons() & biSystemMenu) != 0};
    // A form that stays on top and cannot be closed, moved back or minimised
    // is a splash window: shown while the program starts, never listed.
    hints.splash = hints.stayOnTop && !hints.borderIcons;
    if (hints.stayOnTop || !hints.borderIcons) {
      ShowWithHints(*window, hints);
    } else {
      window->show();
    }
    const std::vector<TButton*> focusOrder = form.FocusOrder();
    // A button placed after the form was first shown has no widget.
    if (focusOrder.empty()) return;
    if (auto found = widgets_.find(focusOrder.front()); found != widgets_.end()) {
      found->second.widget->take_focus();
    }
  }

  // X11 lists each window under its own title; there is no application
  // window to caption.
  void TitleChanged(const std::string&) override {}

  void HideForm(TForm& form) override {
    if (auto found = windows_.find(&form); found != windows_.end()) found->second->hide();
  }

  void PaintForm(TForm& form) override {
    auto found = windows_.find(&form);
    if (found == windows_.end() || !found->second->shown()) return;
    FormWindow& window = *found->second;
    // Drawing before the window is mapped would be lost; a window manager
    // that never maps it must not hang the program either.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Fl_X::i(&window) && Fl_X::i(&window)->wait_for_expose &&
           std::chrono::steady_clock::now() < deadline) {
      Fl::wait(0.05);
    }
    Fl::flush();
    XSync(fl_display, False);
  }

  void FormDestroyed(TForm& form) override {
    auto found = windows_.find(&form);
    if (found == windows_.end()) return;
    std::erase_if(widgets_, [&](const auto& entry) { return entry.second.form == &form; });
    delete found->second;
    windows_.erase(found);
    Fl::flush();
  }

  void ControlChanged(TControl& control) override {
    if (auto* form = dynamic_cast<TForm*>(&control)) {
      if (auto found = windows_.find(form); found != windows_.end()) {
        found->second->copy_label(form->Caption().c_str());
      }
      return;
    }
    auto found = widgets_.find(&control);
    if (found == widgets_.end()) return;
    Fl_Widget& widget = *found->second.widget;
    int x = 0, y = 0;
    WindowPosition(control, x, y);
    widget.resize(x, y, control.Width(), control.Height());
    control.Enabled() ? widget.activate() : widget.deactivate();
    if (auto* button = dynamic_cast<ButtonWidget*>(&widget)) button->Follow();
    // A label that shrank leaves its old text behind unless its parent redraws.
    if (widget.parent()) widget.parent()->redraw();
  }

  void ControlDestroyed(TControl& control) override {
    auto found = widgets_.find(&control);
    if (found == widgets_.end()) return;
    Fl_Widget* widget = found->second.widget;
    widgets_.erase(found);
    // A panel's widget takes its children's widgets with it, while the
    // children themselves may live on.
    std::erase_if(widgets_,
                  [&](const auto& entry) { return widget->contains(entry.second.widget); });
    if (widget->parent()) widget->parent()->remove(widget);
    delete widget;
  }

  void RunMessageLoop(const std::function<bool()>& done) override {
    while (!done() && Fl::first_window()) Fl::wait();
  }

  TSize MeasureText(const std::string& text, const TFont& font) override {
    fl_font(FontFace(font), font.PixelSize());
    int w = 0, h = 0;
    fl_measure(text.c_str(), w, h, 0);
    return {w, h};
  }

 private:
  struct Entry {
    Fl_Widget* widget;
    TForm* form;
  };

  FormWindow* Realise(TForm& form) {
    if (auto found = windows_.find(&form); found != windows_.end()) return found->second;
    int x = form.Left(), y = form.Top();
    if (form.Position() == TPosition::poScreenCenter) {
      int sx = 0, sy = 0, sw = 0, sh = 0;
      Fl::screen_xywh(sx, sy, sw, sh);
      x = sx + (sw - form.Width()) / 2;
      y = sy + (sh - form.Height()) / 2;
    }
    auto* window = new FormWindow(form, x, y);
    windows_[&form] = window;
    AddChildren(form, form, *window);
    return window;
  }

  // Nothing but the buttons takes the focus.
  void AddChildren(TForm& form, const TWinControl& parent, Fl_Group& group) {
    for (TControl* control : parent.ControlsInMakingOrder()) {
      Fl_Widget* widget = CreateWidget(form, *control);
      group.add(widget);
      widgets_[control] = {widget, &form};
      if (!control->Enabled()) widget->deactivate();
    }
  }

  Fl_Widget* CreateWidget(TForm& form, TControl& control) {
    int x = 0, y = 0;
    WindowPosition(control, x, y);
    if (auto* label = dynamic_cast<TLabel*>(&control)) return new LabelWidget(*label, x, y);
    if (auto* button = dynamic_cast<TButton*>(&control)) return new ButtonWidget(*button, x, y);
    if (auto* image = dynamic_cast<TImage*>(&control)) return new ImageWidget(*image, x, y);
    if (auto* panel = dynamic_cast<TPanel*>(&control)) {
      auto* widget = new PanelWidget(*panel, x, y);
      AddChildren(form, *panel, *widget);
      return widget;
    }
    return new Fl_Box(x, y, control.Width(), control.Height());
  }

  std::map<TForm*, FormWindow*> windows_;
  std::map<TControl*, Entry> widgets_;
};

}  // namespace

Renderer& FormRenderer() {
  static FltkRenderer renderer;
  return renderer;
}

}  // namespace quarzel::fltk
