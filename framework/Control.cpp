#include "Control.h"

#include <algorithm>
#include <stdexcept>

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

void TControl::Create(HWND parent, int pixelsPerInch, HFONT parentFont) {
  const auto scale = [&](int length) { return ScaleForDensity(length, pixelsPerInch); };
  width_ = scale(description_.width);
  height_ = scale(description_.height);
  designBounds_.left = scale(description_.left);
  designBounds_.top = scale(description_.top);

  RECT client{};
  GetClientRect(parent, &client);
  designBounds_.right = client.right - designBounds_.left - width_;
  designBounds_.bottom = client.bottom - designBounds_.top - height_;

  handle_ = CreateWindowExA(ExtendedStyle(), WindowClass(), description_.caption.c_str(), Style(),
                            designBounds_.left, designBounds_.top, width_, height_, parent, nullptr,
                            Application().Instance(), nullptr);
  if (handle_ == nullptr) throw std::runtime_error("Unable to create the control " + Name());
  // The user data of a system control belongs to its creator: it leads back to this object.
  SetWindowLongPtrA(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

  if (description_.font) {
    ownFont_ = CreateFontFor(*description_.font, pixelsPerInch);
    font_ = ownFont_.Get();
  } else {
    font_ = parentFont;
  }
  SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
}

void TControl::ApplyAnchors(int clientWidth, int clientHeight) {
  if (handle_ == nullptr) return;
  const unsigned anchors = description_.anchors;
  int left = designBounds_.left;
  int top = designBounds_.top;
  int width = width_;
  int height = height_;
  if (anchors & akRight) {
    if (anchors & akLeft) {
      width = std::max(0, clientWidth - left - static_cast<int>(designBounds_.right));
    } else {
      left = clientWidth - designBounds_.right - width;
    }
  }
  if (anchors & akBottom) {
    if (anchors & akTop) {
      height = std::max(0, clientHeight - top - static_cast<int>(designBounds_.bottom));
    } else {
      top = clientHeight - designBounds_.bottom - height;
    }
  }
  SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TControl::HandleCommand(WORD) {}

void TControl::BindEvent(const std::string& eventName, TNotifyEvent) {
  throw std::logic_error(Name() + " has no event " + eventName);
}

TControl* TControl::FromHandle(HWND window) {
  return window != nullptr ? reinterpret_cast<TControl*>(GetWindowLongPtrA(window, GWLP_USERDATA))
                           : nullptr;
}

}  // namespace framework
