/*
 * Ties the application object to the installed renderer, if there is one, and to the host
 * machine's message boxes. While it exists the object is reachable through the global Application,
 * which HandleException and the forms test for null before use.
 */
#include "toolkit/Application.h"

#include "platform/WinApi.h"

namespace quarzel {

TApplication* Application = nullptr;

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) { Application = this; }

TApplication::~TApplication() {
  // A newer application may have taken the global over, and it stays registered. Owned forms are
  // deleted after this body, in ~TComponent, so with the global cleared they no longer call
  // FormDestroyed here.
  if (Application == this) Application = nullptr;
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  if (Renderer* renderer = CurrentRenderer()) renderer->TitleChanged(title);
}

void TApplication::RunResponsive(const std::function<void()>& work) {
  if (Renderer* renderer = CurrentRenderer()) {
    renderer->RunResponsive(work);
  } else {
    work();
  }
}

void TApplication::Run() {
  if (mainForm_) mainForm_->Show();
  if (Renderer* renderer = CurrentRenderer()) {
    // The loop polls this flag, so Terminate only sets it. Without a renderer Run returns at once.
    renderer->RunMessageLoop([this] { return terminated_; });
  }
}

void TApplication::ShowException(const std::exception& error) {
  CurrentMachine().ShowMessageBox(ErrorBoxText(error.what()), title_, MB_OK | MB_ICONERROR);
}

void TApplication::FormDestroyed(TForm& form) {
  if (mainForm_ == &form) mainForm_ = nullptr;
}

void HandleException(const std::exception& error) {
  if (Application) {
    Application->ShowException(error);
  } else {
    CurrentMachine().ShowMessageBox(ErrorBoxText(error.what()), QUARZEL_PRODUCT,
                                    MB_OK | MB_ICONERROR);
  }
}

std::string ErrorBoxText(const std::string& message) {
  // "Disk full" becomes "Disk full."; an empty message stays empty.
  if (message.empty() || message.back() == '.') return message;
  return message + ".";
}

}  // namespace quarzel
