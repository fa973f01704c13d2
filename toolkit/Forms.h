// The toolkit's visual objects: forms, labels, panels, buttons and images.
//
// Every object holds its own state, so forms are built, filled by their
// handlers and read back without any display. A Renderer, when one is
// installed, realises a form on screen when it is shown and follows later
// changes of its controls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/Component.h"

namespace quarzel {

class TControl;
class TForm;

using TNotifyEvent = std::function<void(TComponent* Sender)>;

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TBevelCut { bvNone, bvLowered, bvRaised };
enum class TColor { clBtnFace, clWhite };
enum class TFormStyle { fsNormal, fsStayOnTop };
enum class TPosition { poDesigned, poScreenCenter };

using TBorderIcons = unsigned;
constexpr TBorderIcons biSystemMenu = 1;
constexpr TBorderIcons biMinimize = 2;
constexpr TBorderIcons biMaximize = 4;

struct TFont {
  std::string Name = "MS Sans Serif";
  int Size = 8;  // points
  bool Bold = false;

  // Forms were designed at 96 dots per inch.
  int PixelSize() const { return (Size * 96 + 36) / 72; }
  bool operator==(const TFont&) const = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
};

// A picture of 16-bit colours, 5 bits each of red, green and blue (red in
// bits 10-14, blue in bits 0-4), rows top to bottom.
struct TBitmap {
  int Width = 0;
  int Height = 0;
  std::vector<uint16_t> Pixels;
};

// Puts a form on screen. Installed once a display is open; without one,
// forms live on unseen.
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void ShowForm(TForm& form) = 0;
  virtual void HideForm(TForm& form) = 0;
  // Paints a shown form now and returns once it is on screen.
  virtual void PaintForm(TForm& form) = 0;
  virtual void FormDestroyed(TForm& form) = 0;
  // A caption, enabled state, font or bound changed.
  virtual void ControlChanged(TControl& control) = 0;
  virtual void ControlDestroyed(TControl& control) = 0;
  // Handles events until `done` says so.
  virtual void RunMessageLoop(const std::function<bool()>& done) = 0;
  virtual TSize MeasureText(const std::string& text, const TFont& font) = 0;
  // The application title changed.
  virtual void TitleChanged(const std::string& title) = 0;
  // Runs `work` and returns once it is done, the shown forms kept answering
  // meanwhile (painted, and read by screen readers) where the renderer can;
  // an error `work` raises comes out here.
  virtual void RunResponsive(const std::function<void()>& work) { work(); }
  // Tells screen readers `text` about a shown form, as a notification that
  // they speak without the focus moving.
  virtual void Announce(TForm&, const std::string&) {}
};

// The renderer in use; null when there is no display.
Renderer* CurrentRenderer();
void SetRenderer(Renderer* renderer);

// Opens the display and makes the toolkit draw on it: the renderer of forms,
// and the message boxes, installed as the host machine's presenter of them.
// Without a display it says so in one line on standard error and ends the
// program with exit code 1. Defined by the renderer, which only the graphical
// program links.
//
// A message box is modal to the whole program and, when it goes, leaves the
// keyboard where it was before: the window that was active is active again,
// with the focus on the control that had it, whatever other program is open.
// A renderer that keeps the program's windows from input while a box is up
// lets them take it again before the box is gone, not after: at the moment
// the box goes, the system activates another window, and with none of ours
// able to take it, that is another program's.
void StartToolkit();

class TWinControl;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);
  // The form this control sits on (itself for a form), or null.
  TForm* ParentForm();

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);

 protected:
  // Lets the renderer follow a change.
  void Changed();
  // Fits the bounds to the content, for controls that size themselves.
  virtual void AdjustBounds() {}
  // Sets what AdjustBounds computed; its caller tells the renderer.
  void FitBounds(int left, int width, int height);

 private:
  friend class TWinControl;
  TWinControl* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::string caption_;
  bool enabled_ = true;
  TFont font_;
};

// A control that holds other controls. The owner destroys them; the parent
// only shows them.
class TWinControl : public TControl {
 public:
  using TControl::TControl;
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_[static_cast<size_t>(index)]; }
  // The controls in the order a renderer makes them: the buttons last, in
  // focus order, so that the keyboard focus moves as the form wants it.
  std::vector<TControl*> ControlsInMakingOrder() const;

 private:
  friend class TControl;
  std::vector<TControl*> controls_;  // in the order they were placed
};

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* AOwner);

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  // The name of the control on the same form this label captions, if any:
  // screen readers name that control by this label.
  const std::string& FocusControl() const { return focusControl_; }
  void SetFocusControl(const std::string& name) { focusControl_ = name; }

 protected:
  // An auto-sized label fits its text; a right-aligned one keeps its right
  // edge, so its text grows to the left.
  void AdjustBounds() override;

 private:
  bool autoSize_ = true;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  std::string focusControl_;
};

// A panel shows its caption centred, inside its bevels.
class TPanel : public TWinControl {
 public:
  using TWinControl::TWinControl;

  TBevelCut BevelOuter() const { return bevelOuter_; }
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevels(TBevelCut outer, TBevelCut inner);

 private:
  TBevelCut bevelOuter_ = TBevelCut::bvRaised;
  TBevelCut bevelInner_ = TBevelCut::bvNone;
};

class TButton : public TWinControl {
 public:
  using TWinControl::TWinControl;

  TNotifyEvent OnClick;
  // Position in the keyboard focus order of its form, from 0.
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int tabOrder) { tabOrder_ = tabOrder; }
  // What pressing the button does.
  void Click();

 private:
  int tabOrder_ = 0;
};

// Draws its picture at its top-left corner, neither stretched nor centred,
// clipped to its bounds.
class TImage : public TControl {
 public:
  using TControl::TControl;

  const TBitmap& Picture() const { return picture_; }
  void SetPicture(TBitmap picture);

 private:
  TBitmap picture_;
};

// A top-level window of fixed size. Its Left and Top are its screen position,
// its Width and Height the size of its client area.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle style) { formStyle_ = style; }
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons icons) { borderIcons_ = icons; }

  TNotifyEvent OnCreate;

  bool Visible() const { return visible_; }
  void Show();
  void Hide();
  // Paints a shown form at once, without waiting for the message loop.
  void Update();
  // Closing the application's main form ends the application.
  void Close();

  // The buttons in keyboard focus order; the first has the focus on showing.
  std::vector<TButton*> FocusOrder();

  // The values the form shows, in reading order, with any dimmed text of its
  // own where it stands. Screen readers hear the values, each after its
  // caption, when the form opens, and the arrow keys move through them all
  // one by one; Tab still goes round the buttons only.
  const std::vector<TControl*>& Facts() const { return facts_; }
  void SetFacts(std::vector<TControl*> facts) { facts_ = std::move(facts); }
  // The facts as spoken: "Vendor AuthenticAMD. Processor ...", each value
  // after the label that captions it; empty values left out.
  std::string FactsText() const;
  // The label that captions `control`, or null when none does.
  const TLabel* CaptionLabel(const TControl& control) const;
  // The caption of control `control`: the text of the label that captions
  // it, or "" when none does.
  std::string CaptionOf(const TControl& control) const;

  // Tells screen readers `text` while the form is shown (see
  // Renderer::Announce); nothing without a display.
  void Announce(const std::string& text);

 protected:
  // Ends loading the form: tells every owned component that the layout is
  // loaded, then runs OnCreate, whose errors are shown in the standard error
  // box while construction goes on. Derived forms call it last in their
  // constructors.
  void AfterConstruction();

 private:
  TColor color_ = TColor::clBtnFace;
  TFormStyle formStyle_ = TFormStyle::fsNormal;
  TPosition position_ = TPosition::poDesigned;
  TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  bool visible_ = false;
  std::vector<TControl*> facts_;
};

// Creates a control of class T owned by `form` and placed on `parent`.
template <class T>
T* PlaceControl(TForm& form, TWinControl& parent, const std::string& name, int left, int top,
                int width, int height, const std::string& caption) {
  auto* control = new T(&form);
  control->SetName(name);
  control->SetParent(&parent);
  control->SetBounds(left, top, width, height);
  control->SetCaption(caption);
  return control;
}

// Casts a found component to the expected class; null when absent or of
// another class.
template <class T>
T* FindAs(const TComponent& owner, const std::string& name) {
  return dynamic_cast<T*>(owner.FindComponent(name));
}

}  // namespace quarzel
