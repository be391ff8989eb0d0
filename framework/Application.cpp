#include "Application.h"

#include <commctrl.h>

#include <exception>

#include "Form.h"
#include "Shell.h"
#include "TextRules.h"

namespace framework {

namespace {

std::string ExecutablePath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

TApplication& Application() {
  static TApplication application;
  return application;
}

TApplication::TApplication()
    : instance_(GetModuleHandleA(nullptr)), title_(TitleFromExecutablePath(ExecutablePath())) {}

TApplication::~TApplication() = default;

// The program's manifest makes the process aware of each monitor's density (and selects Common
// Controls 6 and the UTF-8 code page); a program without one stays as the system starts it.
void TApplication::Initialize() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);
  parameters_ = CommandLineArguments();
}

void TApplication::AddForm(std::unique_ptr<TForm> form) {
  if (mainForm_ == nullptr) mainForm_ = form.get();
  forms_.push_back(std::move(form));
}

int TApplication::Run() {
  if (mainForm_ != nullptr) {
    Guarded([&] { mainForm_->Show(); });
  }
  MSG message{};
  // With no main form there is nothing to wait for; otherwise the loop runs until its
  // window goes (FormDestroyed posts the quit message).
  while (mainForm_ != nullptr && GetMessageA(&message, nullptr, 0, 0) > 0) {
    Guarded([&] {
      if (!IsKeyboardNavigation(message)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    });
  }
  mainForm_ = nullptr;
  forms_.clear();
  // The loop ends only when the main form has been closed, the program's normal end.
  return 0;
}

bool TApplication::IsKeyboardNavigation(MSG& message) const {
  if (message.hwnd == nullptr) return false;
  const HWND root = GetAncestor(message.hwnd, GA_ROOT);
  for (const auto& form : forms_) {
    if (form->Handle() == root) return IsDialogMessageA(root, &message) != FALSE;
  }
  return false;
}

void TApplication::FormDestroyed(const TForm& form) noexcept {
  if (&form == mainForm_) PostQuitMessage(0);
}

void TApplication::HandleException() noexcept {
  try {
    throw;
  } catch (const std::exception& error) {
    ShowException(error.what());
  } catch (...) {
    ShowException("Unexpected error");
  }
}

void TApplication::ShowException(const std::string& message) noexcept {
  try {
    const std::string text = MessageWithFullStop(message);
    const HWND owner = mainForm_ != nullptr && IsWindowVisible(mainForm_->Handle())
                           ? mainForm_->Handle()
                           : nullptr;
    MessageBoxA(owner, text.c_str(), title_.c_str(),
                MB_OK | MB_ICONSTOP | (owner == nullptr ? MB_TASKMODAL : 0));
  } catch (...) {
    // Not even the text could be made (memory exhausted): still say that something failed.
    MessageBoxA(nullptr, "Out of memory.", nullptr, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  }
}

}  // namespace framework
