#include "Dialogs.h"

#include <commdlg.h>

#include "Application.h"
#include "EightBitText.h"

namespace framework {

DWORD TOpenDialog::Options() { return OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY; }

// The wide dialog, so that the limit counts characters whatever the 8-bit form of the path takes.
bool TOpenDialog::Execute(HWND owner) {
  wchar_t path[kMaxPathLength + 1] = {};
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFile = path;
  dialog.nMaxFile = kMaxPathLength + 1;
  dialog.Flags = Options();
  if (!GetOpenFileNameW(&dialog)) return false;
  fileName_ = EightBitFromWide(path);
  return true;
}

void ShowMessage(const std::string& text) {
  // Without an owner the system centres the box on the screen; task-modal keeps the thread's
  // windows from taking input meanwhile.
  MessageBoxA(nullptr, text.c_str(), Application().Title().c_str(), MB_OK | MB_TASKMODAL);
}

}  // namespace framework
