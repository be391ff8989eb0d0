#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace framework {

class TForm;

// The program's application object: initialises the framework, creates the forms, runs the one
// message loop and reports every error that reaches it.
class TApplication {
 public:
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  ~TApplication();

  // Readies the common controls and reads the command line's arguments. The density awareness
  // comes from the program's manifest.
  void Initialize();

  // The command line's arguments after the program's name, as Initialize found them (8-bit
  // texts); a program under test sets its own.
  const std::vector<std::string>& Parameters() const { return parameters_; }
  void SetParameters(std::vector<std::string> parameters) { parameters_ = std::move(parameters); }

  // Creates a form; the first one created is the main form. An error while creating it is
  // reported, and the reference is then left as it was.
  template <class Form>
  void CreateForm(Form*& reference) noexcept;

  // Shows the main form and runs the message loop until the main form has been closed;
  // the forms are destroyed before it returns the process's exit code.
  int Run();

  // Reports the exception being handled: call only inside a catch block.
  void HandleException() noexcept;

  // The default error report: a modal message box with the message (a full stop appended by
  // MessageWithFullStop), the title as caption, the stop icon and one OK button.
  void ShowException(const std::string& message) noexcept;

  // Called by a form as its window goes: the main form's going ends the message loop.
  void FormDestroyed(const TForm& form) noexcept;

  const std::string& Title() const { return title_; }
  HINSTANCE Instance() const { return instance_; }

  friend TApplication& Application();

 private:
  TApplication();
  void AddForm(std::unique_ptr<TForm> form);
  bool IsKeyboardNavigation(MSG& message) const;

  HINSTANCE instance_;
  std::string title_;
  std::vector<std::string> parameters_;
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* mainForm_ = nullptr;
};

// The one application object of the process.
TApplication& Application();

// Runs an action so that no exception leaves it: whatever it throws is reported and the
// program carries on. Every path from a Win32 callback into program code goes through here.
template <class Action>
void Guarded(Action&& action) noexcept {
  try {
    action();
  } catch (...) {
    Application().HandleException();
  }
}

template <class Form>
void TApplication::CreateForm(Form*& reference) noexcept {
  Guarded([&] {
    auto form = std::make_unique<Form>();
    form->Create();
    Form* created = form.get();
    AddForm(std::move(form));
    reference = created;
  });
}

}  // namespace framework
