// The application object: its title, its forms, the message loop and the
// standard error box.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "toolkit/Component.h"
#include "toolkit/Forms.h"

namespace quarzel {

class TApplication : public TComponent {
 public:
  // Becomes the program's Application until it is destroyed.
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  void Initialize() {}
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);

  // Creates a form owned by the application; the first one becomes the
  // main form.
  template <class T>
  void CreateForm(T*& reference) {
    reference = new T(this);
    if (!mainForm_) mainForm_ = reference;
  }
  TForm* MainForm() const { return mainForm_; }

  // Runs `work` (which may take seconds) while the forms on screen stay
  // responsive; see Renderer::RunResponsive.
  void RunResponsive(const std::function<void()>& work);

  // Shows the main form and handles events until Terminate is called.
  void Run();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  // The standard error box: the error's text ending in a full stop, the
  // application title as its title, an error icon.
  void ShowException(const std::exception& error);

  // Called by a form being destroyed.
  void FormDestroyed(TForm& form);

 private:
  std::string title_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
};

// The application object of this program; null before one is created.
extern TApplication* Application;

// Shows an error raised in an event handler: in the application's standard
// error box, or with the product name as title when there is no application.
void HandleException(const std::exception& error);

// The text the standard error box shows for an error message.
std::string ErrorBoxText(const std::string& message);

}  // namespace quarzel
