#pragma once

#include <windows.h>

#include <string>

#include "Component.h"

namespace framework {

// The system's Explorer-style open-file dialog with the framework's default settings: resizable,
// read-only box hidden, one file, no filter, no title, no initial folder, no default extension,
// no preset name, no check that a typed name exists, a path of at most 259 characters.
class TOpenDialog : public TComponent {
 public:
  static constexpr int kMaxPathLength = MAX_PATH - 1;

  explicit TOpenDialog(std::string name) : TComponent(std::move(name)) {}

  // Runs the dialog modally over its owner. False when the user cancels or the dialog fails
  // (a path too long for it); the file name is then left as it was.
  bool Execute(HWND owner);

  // The chosen file's full path, as an 8-bit text.
  const std::string& FileName() const { return fileName_; }

  // The flags it passes to the system dialog.
  static DWORD Options();

 private:
  std::string fileName_;
};

// A modal message box with the program's title as caption, no icon and one OK button (which Enter
// and Esc also press), centred on the screen.
void ShowMessage(const std::string& text);

}  // namespace framework
