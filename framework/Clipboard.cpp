/*
 * Copies an 8-bit text to the clipboard as UTF-16. The text is converted first, and then the
 * clipboard is opened by a guard object that closes it on every exit, including each thrown error.
 */
#include "Clipboard.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "EightBitText.h"

namespace framework {

namespace {

// Open from construction to destruction.
class TOpenClipboard {
 public:
  explicit TOpenClipboard(HWND owner) {
    if (!OpenClipboard(owner)) throw std::runtime_error("Unable to open the clipboard");
  }
  TOpenClipboard(const TOpenClipboard&) = delete;
  TOpenClipboard& operator=(const TOpenClipboard&) = delete;
  ~TOpenClipboard() { CloseClipboard(); }
};

}  // namespace

void SetClipboardText(HWND owner, std::string_view text) {
  const std::wstring wide = WideFromEightBit(text);
  // The count includes the terminating null that c_str supplies: "abc" gives (3 + 1) * 2 = 8 bytes
  // with Windows' two-byte wchar_t.
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  TOpenClipboard clipboard(owner);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  void* target = memory != nullptr ? GlobalLock(memory) : nullptr;
  if (target == nullptr) {
    // Until SetClipboardData takes it, the block is still ours to free.
    if (memory != nullptr) GlobalFree(memory);
    throw std::runtime_error("Unable to copy: out of memory");
  }
  std::memcpy(target, wide.c_str(), bytes);
  GlobalUnlock(memory);
  // The old contents are emptied only once the new data is ready, so a memory failure leaves them
  // in place.
  EmptyClipboard();
  // Once taken, the memory is the clipboard's.
  if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
    GlobalFree(memory);
    throw std::runtime_error("Unable to copy to the clipboard");
  }
}

}  // namespace framework
