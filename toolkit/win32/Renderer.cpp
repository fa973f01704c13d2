// Forms on screen with the controls Windows users know: each form is a
// top-level window of fixed size, labels are STATIC controls, buttons are
// BUTTON controls, panels and the image are small windows of our own that
// paint from the state of their controls.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows/Windows.h"
// After <windows.h>, whose macros the seam's headers compile beside.
#include "platform/HostMachine.h"
#include "toolkit/Application.h"
#include "toolkit/Forms.h"
#include "toolkit/win32/MessageBox.h"

namespace quarzel {

namespace {

constexpr char kApplicationClass[] = "QuarzelApplication";
constexpr char kFormClass[] = "QuarzelForm";
constexpr char kPanelClass[] = "QuarzelPanel";
constexpr char kImageClass[] = "QuarzelImage";
// The main icon resource of the program file.
constexpr int kMainIcon = 1;

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

int CALLBACK NoteFound(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool FaceExists(const std::string& face) {
  HDC screen = GetDC(nullptr);
  LOGFONTA wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(wanted.lfFaceName, face.c_str(), LF_FACESIZE);
  bool found = false;
  EnumFontFamiliesExA(screen, &wanted, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

// One GDI font per design font, made once: the designed face at the
// designed size, or the system's dialog font at that size where the face is
// missing, never a blank.
HFONT FontFor(const TFont& font) {
  static std::map<std::pair<std::string, std::pair<int, bool>>, HFONT> fonts;
  const auto key = std::make_pair(font.Name, std::make_pair(font.Size, font.Bold));
  if (auto found = fonts.find(key); found != fonts.end()) return found->second;
  LOGFONTA design{};
  design.lfHeight = -font.PixelSize();
  design.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
  design.lfCharSet = DEFAULT_CHARSET;
  if (FaceExists(font.Name)) {
    lstrcpynA(design.lfFaceName, font.Name.c_str(), LF_FACESIZE);
  } else {
    LOGFONTA dialog{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof dialog, &dialog);
    lstrcpynA(design.lfFaceName, dialog.lfFaceName, LF_FACESIZE);
  }
  HFONT made = CreateFontIndirectA(&design);
  if (!made) made = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts[key] = made;
  return made;
}

HBRUSH BrushFor(TColor colour) {
  return GetSysColorBrush(colour == TColor::clWhite ? COLOR_WINDOW : COLOR_BTNFACE);
}

// The window styles a form asks for: a single fixed border with the border
// icons it has; without a system menu, a caption alone.
DWORD FormStyle(const TForm& form) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
  if (form.BorderIcons() & biSystemMenu) {
    style |= WS_SYSMENU;
    if (form.BorderIcons() & biMinimize) style |= WS_MINIMIZEBOX;
    if (form.BorderIcons() & biMaximize) style |= WS_MAXIMIZEBOX;
  }
  return style;
}

// The main form carries the program's taskbar button itself (an owned window
// gets one only by asking): so it is a window the system and a window
// manager go back to when a window above it, a box say, goes.
DWORD FormExStyle(const TForm& form) {
  DWORD exStyle = form.FormStyle() == TFormStyle::fsStayOnTop ? WS_EX_TOPMOST : 0;
  if (Application && Application->MainForm() == &form) exStyle |= WS_EX_APPWINDOW;
  return exStyle;
}

UINT LabelAlignment(const TLabel& label) {
  switch (label.Alignment()) {
    case TAlignment::taRightJustify:
      return SS_RIGHT;
    case TAlignment::taCenter:
      return SS_CENTER;
    case TAlignment::taLeftJustify:
      break;
  }
  return SS_LEFT;
}

// A bevel of one pixel, as a panel draws its outer and inner ones.
void DrawBevel(HDC dc, RECT rect, TBevelCut cut) {
  if (cut == TBevelCut::bvNone) return;
  DrawEdge(dc, &rect, cut == TBevelCut::bvLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
}

class Win32Renderer;
Win32Renderer* TheRenderer();

class Win32Renderer : public Renderer {
 public:
  Win32Renderer() {
    const HICON icon = LoadIconA(Instance(), MAKEINTRESOURCEA(kMainIcon));
    RegisterClass(kApplicationClass, ApplicationProc, icon);
    RegisterClass(kFormClass, FormProc, icon);
    RegisterClass(kPanelClass, PanelProc, nullptr);
    RegisterClass(kImageClass, ImageProc, nullptr);
    // The application window: the owner of every form, so that no other form
    // gets a taskbar button of its own, and the program's one button, captioned
    // with the application title, until the main form takes it over (the
    // splash has none). It has no size, so it is never seen.
    application_ = CreateWindowExA(
        0, kApplicationClass, QUARZEL_PRODUCT, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
        GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
        nullptr, Instance(), nullptr);
    button_ = application_;
  }

  void ShowForm(TForm& form) override {
    HWND window = Realise(form);
    // One button at every moment: the application window's goes before the
    // main form brings its own.
    if (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW) {
      if (button_ != window && IsWindowVisible(button_)) ShowWindow(button_, SW_HIDE);
      button_ = window;
    } else if (button_ == application_ && !IsWindowVisible(application_)) {
      ShowWindow(application_, SW_SHOWNA);
    }
    // A form that opens has its first button focused, as a dialog does.
    const std::vector<TButton*> focusOrder = form.FocusOrder();
    if (!focusOrder.empty()) {
      if (auto found = windows_.find(focusOrder.front()); found != windows_.end()) {
        focused_[window] = found->second;
      }
    }
    ShowWindow(window, SW_SHOW);
    RestoreFocus(window);
  }

  void TitleChanged(const std::string& title) override {
    SetWindowTextA(application_, title.c_str());
  }

  void HideForm(TForm& form) override {
    if (auto found = windows_.find(&form); found != windows_.end()) {
      ShowWindow(found->second, SW_HIDE);
    }
  }

  // Paints the form and every control on it before returning, so the splash
  // window is complete before a busy wait holds the only thread.
  void PaintForm(TForm& form) override {
    auto found = windows_.find(&form);
    if (found == windows_.end() || !IsWindowVisible(found->second)) return;
    RedrawWindow(found->second, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    UpdateWindow(found->second);
    GdiFlush();
  }

  void FormDestroyed(TForm& form) override { Forget(form); }

  void ControlChanged(TControl& control) override {
    auto found = windows_.find(&control);
    if (found == windows_.end()) return;
    HWND window = found->second;
    SetWindowTextA(window, control.Caption().c_str());
    if (dynamic_cast<TForm*>(&control)) return;
    MoveWindow(window, control.Left(), control.Top(), control.Width(), control.Height(), TRUE);
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control.Font())), FALSE);
    EnableWindow(window, control.Enabled());
    InvalidateRect(window, nullptr, TRUE);
  }

  void ControlDestroyed(TControl& control) override { Forget(control); }

  void RunMessageLoop(const std::function<bool()>& done) override {
    MSG message;
    while (!done() && GetMessageA(&message, nullptr, 0, 0) > 0) {
      // Enter presses the focused button; Tab moves between the buttons.
      if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN &&
          dynamic_cast<TButton*>(ControlOf(GetFocus()))) {
        SendMessageA(GetFocus(), BM_CLICK, 0, 0);
        continue;
      }
      HWND top = GetAncestor(message.hwnd, GA_ROOT);
      if (top && IsDialogMessageA(top, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }

  TSize MeasureText(const std::string& text, const TFont& font) override {
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, FontFor(font));
    RECT bounds{0, 0, 0, 0};
    DrawTextA(screen, text.c_str(), static_cast<int>(text.size()), &bounds,
              DT_CALCRECT | DT_NOPREFIX | DT_LEFT | DT_TOP);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return {bounds.right - bounds.left, bounds.bottom - bounds.top};
  }

  TControl* ControlOf(HWND window) const {
    auto found = controls_.find(window);
    return found == controls_.end() ? nullptr : found->second;
  }

  // Keyboard focus as dialogs keep it: the control that had it when the form
  // was left gets it back when the form is active again.
  void SaveFocus(HWND form) {
    HWND focus = GetFocus();
    if (focus && IsChild(form, focus)) focused_[form] = focus;
  }

  void RestoreFocus(HWND form) {
    if (GetActiveWindow() != form) return;
    HWND focus = nullptr;
    if (auto found = focused_.find(form); found != focused_.end()) focus = found->second;
    if (!focus || !IsChild(form, focus) || !IsWindowEnabled(focus) || !IsWindowVisible(focus)) {
      focus = GetNextDlgTabItem(form, nullptr, FALSE);
    }
    SetFocus(focus ? focus : form);
  }

  // Minimising a form minimises the program, taskbar button and all: the
  // window with the button is minimised, the other forms hidden until the
  // button restores it.
  void MinimiseApplication() {
    minimised_.clear();
    for (const auto& [control, window] : windows_) {
      if (window != button_ && dynamic_cast<TForm*>(control) && IsWindowVisible(window)) {
        minimised_.push_back(window);
        ShowWindow(window, SW_HIDE);
      }
    }
    ShowWindow(button_, SW_MINIMIZE);
  }

  void RestoreApplication() {
    for (HWND window : minimised_) ShowWindow(window, SW_SHOWNA);
    minimised_.clear();
    ActivateLastForm();
  }

  // The taskbar button activates the application window; the form last
  // active (or the box it shows) takes over.
  void ActivateLastForm() {
    if (!lastActive_ || !IsWindowVisible(lastActive_)) return;
    HWND target = GetLastActivePopup(lastActive_);
    if (!IsWindowEnabled(target)) return;
    SetActiveWindow(target);
  }

  void FormActivated(HWND form) { lastActive_ = form; }

 private:
  static void RegisterClass(const char* name, WNDPROC procedure, HICON icon) {
    WNDCLASSEXA kind{};
    kind.cbSize = sizeof kind;
    kind.lpfnWndProc = procedure;
    kind.hInstance = Instance();
    kind.hIcon = icon;
    kind.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the arrow
    kind.lpszClassName = name;
    RegisterClassExA(&kind);
  }

  HWND Realise(TForm& form) {
    if (auto found = windows_.find(&form); found != windows_.end()) return found->second;
    const DWORD style = FormStyle(form), exStyle = FormExStyle(form);
    // The designed size is the client area's; the frame comes around it.
    RECT frame{0, 0, form.Width(), form.Height()};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    int x = form.Left(), y = form.Top();
    if (form.Position() == TPosition::poScreenCenter) {
      x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
      y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }
    HWND window = CreateWindowExA(exStyle, kFormClass, form.Caption().c_str(), style, x, y, width,
                                  height, application_, nullptr, Instance(), nullptr);
    Remember(form, window);
    AddChildren(form, window);
    return window;
  }

  // The order the windows are made in is the order Tab follows.
  void AddChildren(const TWinControl& parent, HWND parentWindow) {
    for (TControl* control : parent.ControlsInMakingOrder()) {
      HWND window = CreateControl(*control, parentWindow);
      if (!window) continue;
      Remember(*control, window);
      SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control->Font())), FALSE);
      if (!control->Enabled()) EnableWindow(window, FALSE);
      if (auto* panel = dynamic_cast<TPanel*>(control)) AddChildren(*panel, window);
    }
  }

  static HWND CreateControl(TControl& control, HWND parent) {
    const char* kind = nullptr;
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (auto* label = dynamic_cast<TLabel*>(&control)) {
      kind = "STATIC";
      style |= LabelAlignment(*label) | SS_NOPREFIX;
    } else if (dynamic_cast<TButton*>(&control)) {
      kind = "BUTTON";
      style |= BS_PUSHBUTTON | WS_TABSTOP;
    } else if (dynamic_cast<TPanel*>(&control)) {
      kind = kPanelClass;
      style |= WS_CLIPCHILDREN;
    } else if (dynamic_cast<TImage*>(&control)) {
      kind = kImageClass;
    } else {
      return nullptr;
    }
    return CreateWindowExA(0, kind, control.Caption().c_str(), style, control.Left(), control.Top(),
                           control.Width(), control.Height(), parent, nullptr, Instance(), nullptr);
  }

  void Remember(TControl& control, HWND window) {
    windows_[&control] = window;
    controls_[window] = &control;
  }

  // A destroyed window takes its child windows with it; their controls may
  // live on, unseen.
  void Forget(TControl& control) {
    auto found = windows_.find(&control);
    if (found == windows_.end()) return;
    HWND window = found->second;
    std::erase_if(windows_, [&](const auto& entry) {
      return entry.second == window || IsChild(window, entry.second);
    });
    std::erase_if(controls_, [&](const auto& entry) {
      return entry.first == window || IsChild(window, entry.first);
    });
    focused_.erase(window);
    std::erase(minimised_, window);
    if (lastActive_ == window) lastActive_ = nullptr;
    if (button_ == window) button_ = application_;
    DestroyWindow(window);
  }

  static LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK ImageProc(HWND window, UINT message, WPARAM w, LPARAM l);

  HWND application_ = nullptr;
  HWND button_ = nullptr;  // the window with the taskbar button
  HWND lastActive_ = nullptr;
  std::vector<HWND> minimised_;
  std::map<TControl*, HWND> windows_;
  std::map<HWND, TControl*> controls_;
  std::map<HWND, HWND> focused_;  // form -> the control with the focus when it was left
};

Win32Renderer* TheRenderer() {
  static Win32Renderer renderer;
  return &renderer;
}

TForm* FormOf(HWND window) {
  TControl* control = TheRenderer()->ControlOf(GetAncestor(window, GA_ROOT));
  return dynamic_cast<TForm*>(control);
}

// What forms and panels share: the background of their form, labels on it,
// and the buttons they hold.
bool CommonMessage(HWND window, UINT message, WPARAM w, LPARAM l, LRESULT& result) {
  switch (message) {
    case WM_CTLCOLORSTATIC: {
      TForm* form = FormOf(window);
      const TColor colour = form ? form->Color() : TColor::clBtnFace;
      HDC dc = reinterpret_cast<HDC>(w);
      SetBkMode(dc, TRANSPARENT);
      if (IsWindowEnabled(reinterpret_cast<HWND>(l))) SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      // A label on a panel shows the panel's face.
      const bool onPanel =
          GetAncestor(reinterpret_cast<HWND>(l), GA_PARENT) != GetAncestor(window, GA_ROOT);
      result = reinterpret_cast<LRESULT>(BrushFor(onPanel ? TColor::clBtnFace : colour));
      return true;
    }
    case WM_COMMAND:
      if (HIWORD(w) == BN_CLICKED && l) {
        if (auto* button =
                dynamic_cast<TButton*>(TheRenderer()->ControlOf(reinterpret_cast<HWND>(l)))) {
          button->Click();
          result = 0;
          return true;
        }
      }
      return false;
    default:
      return false;
  }
}

LRESULT CALLBACK Win32Renderer::ApplicationProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_SYSCOMMAND:
      if ((w & 0xFFF0) == SC_RESTORE && IsIconic(window)) {
        DefWindowProcA(window, message, w, l);
        TheRenderer()->RestoreApplication();
        return 0;
      }
      break;
    case WM_SETFOCUS:
      TheRenderer()->ActivateLastForm();
      return 0;
    case WM_CLOSE:
      // Closing from the taskbar closes the main form.
      if (Application && Application->MainForm()) Application->MainForm()->Close();
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, w, l);
}

LRESULT CALLBACK Win32Renderer::FormProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  LRESULT result = 0;
  if (CommonMessage(window, message, w, l, result)) return result;
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(w) == WA_INACTIVE) {
        TheRenderer()->SaveFocus(window);
      } else {
        TheRenderer()->FormActivated(window);
        if (!HIWORD(w)) TheRenderer()->RestoreFocus(window);
      }
      return 0;
    case WM_SETFOCUS:
      TheRenderer()->RestoreFocus(window);
      return 0;
    case WM_SYSCOMMAND:
      if ((w & 0xFFF0) == SC_MINIMIZE) {
        TheRenderer()->MinimiseApplication();
        return 0;
      }
      // The main form's taskbar button.
      if ((w & 0xFFF0) == SC_RESTORE && IsIconic(window)) {
        DefWindowProcA(window, message, w, l);
        TheRenderer()->RestoreApplication();
        return 0;
      }
      return DefWindowProcA(window, message, w, l);
    case WM_ERASEBKGND: {
      TForm* form = FormOf(window);
      RECT client;
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(w), &client,
               BrushFor(form ? form->Color() : TColor::clBtnFace));
      return 1;
    }
    case WM_CLOSE: {
      // A form without a system menu cannot be closed by the user.
      TForm* form = FormOf(window);
      if (form && (form->BorderIcons() & biSystemMenu)) form->Close();
      return 0;
    }
    default:
      return DefWindowProcA(window, message, w, l);
  }
}

LRESULT CALLBACK Win32Renderer::PanelProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  LRESULT result = 0;
  if (CommonMessage(window, message, w, l, result)) return result;
  if (message != WM_PAINT) return DefWindowProcA(window, message, w, l);
  auto* panel = dynamic_cast<TPanel*>(TheRenderer()->ControlOf(window));
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, BrushFor(TColor::clBtnFace));
  if (panel) {
    DrawBevel(dc, client, panel->BevelOuter());
    RECT inner = client;
    InflateRect(&inner, -1, -1);
    DrawBevel(dc, inner, panel->BevelInner());
    InflateRect(&inner, -1, -1);
    HGDIOBJ previous = SelectObject(dc, FontFor(panel->Font()));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(panel->Enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextA(dc, panel->Caption().c_str(), static_cast<int>(panel->Caption().size()), &inner,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, previous);
  }
  EndPaint(window, &paint);
  return 0;
}

LRESULT CALLBACK Win32Renderer::ImageProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_ERASEBKGND) return 1;
  if (message != WM_PAINT) return DefWindowProcA(window, message, w, l);
  auto* image = dynamic_cast<TImage*>(TheRenderer()->ControlOf(window));
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (image && !image->Picture().Pixels.empty()) {
    const TBitmap& picture = image->Picture();
    // The picture as a top-down DIB of 32-bit pixels, drawn at the image's
    // top-left corner; the window clips it to the image's bounds.
    std::vector<uint32_t> pixels;
    pixels.reserve(picture.Pixels.size());
    for (const uint16_t pixel : picture.Pixels) {
      uint32_t colour = 0;
      for (const int shift : {10, 5, 0}) {
        const uint32_t five = pixel >> shift & 31;
        colour = colour << 8 | (five << 3 | five >> 2);
      }
      pixels.push_back(colour);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.Width;
    info.bmiHeader.biHeight = -picture.Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(picture.Width),
                      static_cast<DWORD>(picture.Height), 0, 0, 0,
                      static_cast<UINT>(picture.Height), pixels.data(), &info, DIB_RGB_COLORS);
  }
  EndPaint(window, &paint);
  return 0;
}

}  // namespace

// Windows needs no display opened: the renderer and the message boxes are
// all there is to start.
void StartToolkit() {
  TheHost().SetMessageBoxPresenter(win32::ShowMessageBox);
  SetRenderer(TheRenderer());
}

}  // namespace quarzel
