#include "Dialogs.h"

#include <commdlg.h>

#include "Application.h"

namespace framework {

DWORD TOpenDialog::Options() { return OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY; }

bool TOpenDialog::Execute(HWND owner) {
  char path[kMaxPathLength + 1] = {};
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFile = path;
  dialog.nMaxFile = sizeof(path);
  dialog.Flags = Options();
  if (!GetOpenFileNameA(&dialog)) return false;
  fileName_ = path;
  return true;
}

void ShowMessage(const std::string& text) {
  // Without an owner the system centres the box on the screen; task-modal keeps the thread's
  // windows from taking input meanwhile.
  MessageBoxA(nullptr, text.c_str(), Application().Title().c_str(), MB_OK | MB_TASKMODAL);
}

}  // namespace framework
