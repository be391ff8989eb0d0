#pragma once

#include <windows.h>

#include <string_view>

namespace framework {

// Puts an 8-bit text on the clipboard as Unicode text (the system gives other programs the 8-bit
// forms they ask for). Raises an error when the clipboard cannot be had.
void SetClipboardText(HWND owner, std::string_view text);

}  // namespace framework
