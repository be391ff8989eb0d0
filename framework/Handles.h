#pragma once

#include <windows.h>

#include <utility>

namespace framework {

// Owners of GDI and USER handles: each releases what it holds on every way out.

class TFontHandle {
 public:
  TFontHandle() = default;
  explicit TFontHandle(HFONT font) : font_(font) {}
  TFontHandle(TFontHandle&& other) noexcept : font_(std::exchange(other.font_, nullptr)) {}
  TFontHandle& operator=(TFontHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      font_ = std::exchange(other.font_, nullptr);
    }
    return *this;
  }
  TFontHandle(const TFontHandle&) = delete;
  TFontHandle& operator=(const TFontHandle&) = delete;
  ~TFontHandle() { Reset(); }

  HFONT Get() const { return font_; }

 private:
  void Reset() {
    if (font_ != nullptr) DeleteObject(font_);
    font_ = nullptr;
  }
  HFONT font_ = nullptr;
};

// The drawing surface of one window, from GetDC to ReleaseDC.
class TWindowDC {
 public:
  explicit TWindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  TWindowDC(const TWindowDC&) = delete;
  TWindowDC& operator=(const TWindowDC&) = delete;
  ~TWindowDC() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }

  HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// An object selected into a device context, put back out when the owner ends.
class TSelectedObject {
 public:
  TSelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  TSelectedObject(const TSelectedObject&) = delete;
  TSelectedObject& operator=(const TSelectedObject&) = delete;
  ~TSelectedObject() {
    if (previous_ != nullptr && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
  }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace framework
