#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace framework {

// One command of a popup menu; its identifier is what choosing it gives.
struct TMenuCommand {
  UINT id = 0;
  std::string caption;  // 8-bit text
  bool enabled = true;
};

// Shows a popup menu of the commands at a point on the screen and waits for the user: the chosen
// command's identifier, or 0 when the menu was dismissed.
UINT ChooseFromPopupMenu(HWND owner, POINT screenPoint, const std::vector<TMenuCommand>& commands);

}  // namespace framework
