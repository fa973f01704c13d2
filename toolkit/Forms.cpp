/*
 * Holds the state of forms and controls in the objects themselves and reports changes to the
 * renderer while one is installed. Setters that affect size store the value, refit through
 * AdjustBounds and only then call Changed, so the renderer sees the final bounds. Two separate
 * lists are at work: the owner's components decide destruction, the parent's controls_ decides
 * placement. Errors from event handlers end in HandleException.
 */
#include "toolkit/Forms.h"

#include <algorithm>

#include "toolkit/Application.h"

namespace quarzel {

namespace {

// Not owned: SetRenderer swaps the pointer without deleting the old renderer.
Renderer* renderer = nullptr;

// Without a display, text is measured by an average glyph width, which keeps
// auto-sized labels near the size they would have on screen.
TSize EstimateText(const std::string& text, const TFont& font) {
  const int pixels = font.PixelSize();
  // Counts bytes, not glyphs. At 8 points PixelSize is 804 / 72 = 11, so ten bytes measure 10 * 12
  // / 2 = 60 by 13.
  return {static_cast<int>(text.size()) * (pixels + 1) / 2, pixels + 2};
}

TSize MeasureText(const std::string& text, const TFont& font) {
  return renderer ? renderer->MeasureText(text, font) : EstimateText(text, font);
}

}  // namespace

Renderer* CurrentRenderer() { return renderer; }
void SetRenderer(Renderer* newRenderer) { renderer = newRenderer; }

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
  SetParent(nullptr);
  // The derived part is already destroyed here, so the renderer can use the reference only as a
  // plain TControl.
  if (renderer) renderer->ControlDestroyed(*this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent_) {
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) {
    parent_->controls_.push_back(this);
    // The font is copied once: it replaces one set before placing, and a later SetFont on the
    // parent does not reach this control.
    font_ = parent_->font_;
  }
}

TForm* TControl::ParentForm() {
  TControl* control = this;
  while (control->parent_) control = control->parent_;
  // Null when the topmost control is not a form, as with a panel that has no parent.
  return dynamic_cast<TForm*>(control);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // An auto-sized label replaces the given width and height with those of its text.
  AdjustBounds();
  Changed();
}

// Assigns the fields directly because SetBounds would call AdjustBounds again and never end.
void TControl::FitBounds(int left, int width, int height) {
  left_ = left;
  width_ = width;
  height_ = height;
}

void TControl::SetCaption(const std::string& caption) {
  caption_ = caption;
  AdjustBounds();
  Changed();
}

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Changed();
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  AdjustBounds();
  Changed();
}

void TControl::Changed() {
  if (renderer) renderer->ControlChanged(*this);
}

TWinControl::~TWinControl() {
  // The owner destroys the children later; they must not reach back into us.
  for (TControl* control : controls_) control->parent_ = nullptr;
}

// TControl's constructor cannot reach TLabel's override, so the first fit, to one blank, is made
// here.
TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) { AdjustBounds(); }

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  AdjustBounds();
  Changed();
}

void TLabel::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  // Nothing is refitted here; the new alignment decides which edge stays put at the next
  // AdjustBounds.
  Changed();
}

void TLabel::AdjustBounds() {
  if (!autoSize_) return;
  // An empty label keeps the size of one blank, so it can still be found.
  const TSize size = MeasureText(Caption().empty() ? " " : Caption(), Font());
  const int right = Left() + Width();
  // With Left 100 and Width 50 the right edge is 150, so a right-aligned text 80 wide moves Left
  // to 70.
  const int left = alignment_ == TAlignment::taRightJustify ? right - size.cx : Left();
  FitBounds(left, size.cx, size.cy);
}

void TPanel::SetBevels(TBevelCut outer, TBevelCut inner) {
  bevelOuter_ = outer;
  bevelInner_ = inner;
  Changed();
}

void TButton::Click() {
  // Calling an empty std::function would throw, and the user would get an error box for a button
  // without a handler.
  if (!OnClick) return;
  try {
    OnClick(this);
  } catch (const std::exception& error) {
    HandleException(error);
  }
}

void TImage::SetPicture(TBitmap picture) {
  picture_ = std::move(picture);
  Changed();
}

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {}

TForm::~TForm() {
  // The controls the form owns still exist here; they are deleted later, in ~TComponent, and
  // report their own destruction then.
  if (renderer) renderer->FormDestroyed(*this);
  if (Application) Application->FormDestroyed(*this);
}

void TForm::Show() {
  visible_ = true;
  if (renderer) renderer->ShowForm(*this);
}

void TForm::Hide() {
  visible_ = false;
  if (renderer) renderer->HideForm(*this);
}

void TForm::Update() {
  if (visible_ && renderer) renderer->PaintForm(*this);
}

void TForm::Close() {
  if (Application && Application->MainForm() == this) {
    // The form stays marked visible; this only sets the flag that ends the message loop.
    Application->Terminate();
  } else {
    Hide();
  }
}

std::vector<TControl*> TWinControl::ControlsInMakingOrder() const {
  std::vector<TControl*> controls = controls_;
  std::stable_sort(controls.begin(), controls.end(), [](TControl* a, TControl* b) {
    auto* buttonA = dynamic_cast<TButton*>(a);
    auto* buttonB = dynamic_cast<TButton*>(b);
    // Other controls sort before buttons and keep their placed order among themselves. A button
    // with tab order 1, a label and a button with tab order 0 come out as label, 0, 1.
    if (!buttonA || !buttonB) return !buttonA && buttonB;
    return buttonA->TabOrder() < buttonB->TabOrder();
  });
  return controls;
}

std::vector<TButton*> TForm::FocusOrder() {
  std::vector<TButton*> buttons;
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* button = dynamic_cast<TButton*>(Components(i));
    // Walking the owned components rather than controls_ also finds buttons nested in panels; the
    // parent test drops those not placed on this form.
    if (button && button->ParentForm() == this) buttons.push_back(button);
  }
  std::stable_sort(buttons.begin(), buttons.end(),
                   [](TButton* a, TButton* b) { return a->TabOrder() < b->TabOrder(); });
  return buttons;
}

const TLabel* TForm::CaptionLabel(const TControl& control) const {
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* label = dynamic_cast<const TLabel*>(Components(i));
    // A label that captions nothing has an empty FocusControl, which would otherwise match every
    // unnamed control.
    if (label && !control.Name().empty() && label->FocusControl() == control.Name()) return label;
  }
  return nullptr;
}

std::string TForm::CaptionOf(const TControl& control) const {
  const TLabel* label = CaptionLabel(control);
  std::string caption = label ? label->Caption() : "";
  while (!caption.empty() && caption.back() == ' ') caption.pop_back();
  return caption;
}

std::string TForm::FactsText() const {
  std::string text;
  for (const TControl* fact : facts_) {
    // A dimmed text of its own says only that the window has nothing there.
    if (fact->Caption().empty() || (!fact->Enabled() && !CaptionLabel(*fact))) continue;
    const std::string caption = CaptionOf(*fact);
    // Added before a value, not after, so skipped facts leave no stray separator.
    if (!text.empty()) text += ". ";
    text += caption.empty() ? fact->Caption() : caption + " " + fact->Caption();
  }
  return text;
}

void TForm::Announce(const std::string& text) {
  if (visible_ && renderer) renderer->Announce(*this, text);
}

void TForm::AfterConstruction() {
  // The count is read again on each pass, so components that Loaded adds to the form are reached
  // too.
  for (int i = 0; i < ComponentCount(); ++i) Components(i)->Loaded();
  if (!OnCreate) return;
  try {
    OnCreate(this);
  } catch (const std::exception& error) {
    HandleException(error);
  }
}

}  // namespace quarzel
