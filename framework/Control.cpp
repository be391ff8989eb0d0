/*
 * Builds child controls from their descriptions. Create lays the control out at a density, makes
 * the system window, records this object in its user data, subclasses it and sets its font. LayOut
 * turns the design rectangle into a scaled width and height and the distances to the parent
 * client's four edges. ApplyAnchors uses those distances to move or stretch the window as the
 * client area changes, and Rescale repeats the layout and the font for a new density. The subclass
 * procedure offers key messages to a preview hook before passing every message on to the saved
 * system procedure.
 */
#include "Control.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "Application.h"
#include "Density.h"

namespace framework {

TFontHandle CreateFontFor(const TFontDescription& description, int pixelsPerInch) {
  // A negative height asks for the character height, the em without internal leading.
  const HFONT font =
      CreateFontA(-ScaleForDensity(description.height, pixelsPerInch), 0, 0, 0,
                  description.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, description.charset,
                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                  DEFAULT_PITCH | FF_DONTCARE, description.name.c_str());
  if (font == nullptr) throw std::runtime_error("Unable to create the font " + description.name);
  return TFontHandle(font);
}

TControl::TControl(const TControlDescription& description)
    : TComponent(description.name), description_(description) {}

void TControl::LayOut(int pixelsPerInch, SIZE parentClient) {
  const auto scale = [&](int length) { return ScaleForDensity(length, pixelsPerInch); };
  width_ = scale(description_.width);
  height_ = scale(description_.height);
  designBounds_.left = scale(description_.left);
  designBounds_.top = scale(description_.top);
  // Right and bottom are distances from the far edges, not coordinates: a client 400 wide with
  // left 10 and width 100 gives right 290.
  designBounds_.right = parentClient.cx - designBounds_.left - width_;
  designBounds_.bottom = parentClient.cy - designBounds_.top - height_;
}

void TControl::ApplyFont(int pixelsPerInch, HFONT parentFont) {
  if (description_.font) {
    // The new font is in place before the old one goes.
    TFontHandle font = CreateFontFor(*description_.font, pixelsPerInch);
    font_ = font.Get();
    SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    ownFont_ = std::move(font);
  } else {
    font_ = parentFont;
    SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
}

void TControl::Create(HWND parent, int pixelsPerInch, HFONT parentFont) {
  RECT client{};
  GetClientRect(parent, &client);
  LayOut(pixelsPerInch, SIZE{client.right, client.bottom});

  handle_ = CreateWindowExA(ExtendedStyle(), WindowClass(), description_.caption.c_str(), Style(),
                            designBounds_.left, designBounds_.top, width_, height_, parent, nullptr,
                            Application().Instance(), nullptr);
  if (handle_ == nullptr) throw std::runtime_error("Unable to create the control " + Name());
  // The user data of a system control belongs to its creator: it leads back to this object.
  SetWindowLongPtrA(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Until this assignment completes, systemProcedure_ is null, and SubclassProcedure then falls
  // back to DefWindowProcA.
  systemProcedure_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TControl::SubclassProcedure)));
  ApplyFont(pixelsPerInch, parentFont);
}

// Sees each message before the system's control does; only key presses are looked at.
LRESULT CALLBACK TControl::SubclassProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  TControl* control = FromHandle(window);
  if (control == nullptr || control->systemProcedure_ == nullptr)
    return DefWindowProcA(window, message, wParam, lParam);
  const bool key = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
                   message == WM_SYSKEYUP;
  if (key && control->keyPreview_) {
    // No exception may leave a window procedure.
    try {
      // The message is rebuilt for the hook with its time but no cursor point.
      const MSG keyMessage{window, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()),
                           {}};
      if (control->keyPreview_(keyMessage)) return 0;
    } catch (...) {
      Application().HandleException();
      // A throwing preview also swallows the key, after the report.
      return 0;
    }
  }
  return CallWindowProcA(control->systemProcedure_, window, message, wParam, lParam);
}

void TControl::Rescale(int pixelsPerInch, HFONT parentFont, SIZE designClient) {
  if (handle_ == nullptr) return;
  // The layout is taken against the design client size, not the window's current one, so the edge
  // distances keep the meaning ApplyAnchors expects.
  LayOut(pixelsPerInch, designClient);
  ApplyFont(pixelsPerInch, parentFont);
}

void TControl::ApplyAnchors(int clientWidth, int clientHeight) {
  if (handle_ == nullptr) return;
  const unsigned anchors = description_.anchors;
  int left = designBounds_.left;
  int top = designBounds_.top;
  int width = width_;
  int height = height_;
  // Anchored left and right, the width stretches, clamped at 0; anchored right alone, the control
  // keeps its width and moves. For example, client 500, left 10 and right distance 290 give width
  // 200.
  if (anchors & akRight) {
    if (anchors & akLeft) {
      width = std::max(0, clientWidth - left - static_cast<int>(designBounds_.right));
    } else {
      left = clientWidth - designBounds_.right - width;
    }
  }
  // The vertical axis follows the same rules with top, bottom and height.
  if (anchors & akBottom) {
    if (anchors & akTop) {
      height = std::max(0, clientHeight - top - static_cast<int>(designBounds_.bottom));
    } else {
      top = clientHeight - designBounds_.bottom - height;
    }
  }
  // With no anchors the control keeps its laid-out position and size.
  SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TControl::HandleCommand(WORD) {}

void TControl::BindEvent(const std::string& eventName, TNotifyEvent) {
  // The base refuses every event name; controls that have events override this.
  throw std::logic_error(Name() + " has no event " + eventName);
}

TControl* TControl::FromHandle(HWND window) {
  // A null handle yields null without a system call.
  return window != nullptr ? reinterpret_cast<TControl*>(GetWindowLongPtrA(window, GWLP_USERDATA))
                           : nullptr;
}

}  // namespace framework
