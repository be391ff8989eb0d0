#pragma once

#include <array>
#include <string>

#include "Control.h"

namespace framework {

// Measures text in one font on a window's drawing surface, from creation to destruction.
class TTextCanvas {
 public:
  TTextCanvas(HWND window, HFONT font);
  TTextCanvas(const TTextCanvas&) = delete;
  TTextCanvas& operator=(const TTextCanvas&) = delete;

  // The width in pixels of one line of text, as GetTextExtentPoint32 gives it; an empty text
  // measures 0.
  int TextWidth(const std::string& text) const;

 private:
  int MeasureOnSurface(const std::string& text) const;

  HWND window_;
  HFONT font_;
  // Where each byte below `bytesByCharacter_` is a character of its own (all 256 in a single-byte
  // code page, the ASCII half in UTF-8), a line made of them measures as the sum of their
  // advances: read once, they spare a trip through GDI for every line of a long report, and the
  // canvas holds no drawing surface while the window changes. Other lines go through GDI.
  unsigned bytesByCharacter_ = 0;
  std::array<int, 256> advances_{};
};

// Suspends a window's redrawing (WM_SETREDRAW) until destroyed, then restores it and repaints the
// window once. A window that was hidden is left alone: restoring redraw would make it visible.
class TRedrawSuspension {
 public:
  explicit TRedrawSuspension(HWND window);
  TRedrawSuspension(const TRedrawSuspension&) = delete;
  TRedrawSuspension& operator=(const TRedrawSuspension&) = delete;
  ~TRedrawSuspension();

 private:
  HWND window_;
  bool suspended_;
};

// A list box drawn by the system: not sorted, one item selectable, each scroll bar shown only
// when needed; its height stays as laid out unless the description asks for whole rows.
class TListBox : public TControl {
 public:
  explicit TListBox(const TControlDescription& description) : TControl(description) {}

  // Appends an item; the result is the list box's answer: the new index, or LB_ERR/LB_ERRSPACE.
  LRESULT AddItem(const std::string& text);
  int Count() const;
  std::string Item(int index) const;

  // The selected item (one at most), -1 when none.
  int ItemIndex() const;
  void SetItemIndex(int index);
  // The item under a point of the list's client area, -1 when none is there.
  int ItemAtPoint(POINT point) const;
  // An item's rectangle in the list's client area.
  RECT ItemRect(int index) const;

  int HorizontalExtent() const;
  void SetHorizontalExtent(int width);

  // The list's drawing surface with the list's own font: the font in which its items appear.
  TTextCanvas Canvas() const { return TTextCanvas(Handle(), Font()); }
  TRedrawSuspension SuspendRedraw() { return TRedrawSuspension(Handle()); }

 protected:
  const char* WindowClass() const override { return "LISTBOX"; }
  DWORD Style() const override;
};

// A one-line edit.
class TEdit : public TControl {
 public:
  explicit TEdit(const TControlDescription& description) : TControl(description) {}

  std::string Text() const;
  void SetText(const std::string& text);

 protected:
  const char* WindowClass() const override { return "EDIT"; }
  DWORD Style() const override;
};

// A push button with a click event ("OnClick").
class TButton : public TControl {
 public:
  explicit TButton(const TControlDescription& description) : TControl(description) {}

  void HandleCommand(WORD code) override;
  void BindEvent(const std::string& eventName, TNotifyEvent handler) override;

  TNotifyEvent OnClick;

 protected:
  const char* WindowClass() const override { return "BUTTON"; }
  DWORD Style() const override { return WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON; }
  DWORD ExtendedStyle() const override { return 0; }
};

// Text of a window, whatever its length.
std::string WindowText(HWND window);

}  // namespace framework
