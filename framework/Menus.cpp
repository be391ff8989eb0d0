/*
 * Shows a popup of commands and returns the chosen identifier synchronously. The menu lives in a
 * local owner that destroys it on every way out, throws included. A command whose identifier is 0
 * cannot be told apart from dismissal.
 */
#include "Menus.h"

#include <stdexcept>

#include "EightBitText.h"

namespace framework {

namespace {

class TMenuHandle {
 public:
  TMenuHandle() : menu_(CreatePopupMenu()) {
    if (menu_ == nullptr) throw std::runtime_error("Unable to create a menu");
  }
  TMenuHandle(const TMenuHandle&) = delete;
  TMenuHandle& operator=(const TMenuHandle&) = delete;
  ~TMenuHandle() { DestroyMenu(menu_); }
  HMENU Get() const { return menu_; }

 private:
  HMENU menu_;
};

}  // namespace

UINT ChooseFromPopupMenu(HWND owner, POINT screenPoint, const std::vector<TMenuCommand>& commands) {
  TMenuHandle menu;
  for (const TMenuCommand& command : commands) {
    // A disabled command is grayed, so it is shown but cannot be chosen.
    const UINT flags = MF_STRING | (command.enabled ? MF_ENABLED : MF_GRAYED);
    if (!AppendMenuW(menu.Get(), flags, command.id, WideFromEightBit(command.caption).c_str()))
      throw std::runtime_error("Unable to create a menu");
  }
  // The choice is returned rather than sent as WM_COMMAND, so it is handled here, in order.
  return static_cast<UINT>(TrackPopupMenu(menu.Get(),
                                          TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                          screenPoint.x, screenPoint.y, 0, owner, nullptr));
}

}  // namespace framework
