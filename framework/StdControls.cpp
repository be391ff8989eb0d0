#include "StdControls.h"

#include "EightBitText.h"

namespace framework {

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(window, text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

TTextCanvas::TTextCanvas(HWND window, HFONT font) : window_(window), font_(font) {
  TWindowDC dc(window_);
  TSelectedObject selected(dc.Get(), font_);
  CPINFO codePage{};
  const unsigned bytes = GetACP() == CP_UTF8                                         ? 128
                         : GetCPInfo(CP_ACP, &codePage) && codePage.MaxCharSize == 1 ? 256
                                                                                     : 0;
  TEXTMETRICA metrics{};
  if (bytes > 0 && GetTextMetricsA(dc.Get(), &metrics) && metrics.tmOverhang == 0 &&
      GetTextCharacterExtra(dc.Get()) == 0 &&
      GetCharWidth32A(dc.Get(), 0, bytes - 1, advances_.data())) {
    bytesByCharacter_ = bytes;
  }
}

int TTextCanvas::TextWidth(const std::string& text) const {
  if (text.empty()) return 0;
  int width = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= bytesByCharacter_) return MeasureOnSurface(text);
    width += advances_[byte];
  }
  return width;
}

// Measured in UTF-16: GDI's 8-bit entries may read the bytes in the font's code page rather than
// the process's (Wine does), which would count a UTF-8 sequence as several characters.
int TTextCanvas::MeasureOnSurface(const std::string& text) const {
  const std::wstring wide = WideFromEightBit(text);
  TWindowDC dc(window_);
  TSelectedObject selected(dc.Get(), font_);
  SIZE extent{};
  if (!GetTextExtentPoint32W(dc.Get(), wide.data(), static_cast<int>(wide.size()), &extent))
    return 0;
  return extent.cx;
}

// The window's own WM_SETREDRAW stops the work it does on each change (a list box's row and scroll
// bar updates). The system's default handling, called as well, clears the visible bit, so that the
// scroll bars the window still adjusts are not drawn at each change: under Wine, where the window
// class does not pass the message on, drawing them took longer than appending 10,000 lines.
TRedrawSuspension::TRedrawSuspension(HWND window)
    : window_(window), suspended_(IsWindowVisible(window) != FALSE) {
  if (!suspended_) return;
  SendMessageA(window_, WM_SETREDRAW, FALSE, 0);
  DefWindowProcA(window_, WM_SETREDRAW, FALSE, 0);
}

// The window brings its scroll bars up to date while still unseen; then it is visible again and
// repainted once, frame and scroll bars included.
TRedrawSuspension::~TRedrawSuspension() {
  if (!suspended_) return;
  SendMessageA(window_, WM_SETREDRAW, TRUE, 0);
  DefWindowProcA(window_, WM_SETREDRAW, TRUE, 0);
  RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}

DWORD TListBox::Style() const {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY;
  if (Description().sorted) style |= LBS_SORT;
  if (!Description().integralHeight) style |= LBS_NOINTEGRALHEIGHT;
  return style;
}

LRESULT TListBox::AddItem(const std::string& text) {
  return SendMessageA(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

int TListBox::Count() const { return static_cast<int>(SendMessageA(Handle(), LB_GETCOUNT, 0, 0)); }

std::string TListBox::Item(int index) const {
  const LRESULT length = SendMessageA(Handle(), LB_GETTEXTLEN, index, 0);
  if (length == LB_ERR) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const LRESULT copied =
      SendMessageA(Handle(), LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied == LB_ERR ? 0 : static_cast<size_t>(copied));
  return text;
}

int TListBox::ItemIndex() const {
  const LRESULT index = SendMessageA(Handle(), LB_GETCURSEL, 0, 0);
  return index == LB_ERR ? -1 : static_cast<int>(index);
}

void TListBox::SetItemIndex(int index) { SendMessageA(Handle(), LB_SETCURSEL, index, 0); }

int TListBox::ItemAtPoint(POINT point) const {
  const LRESULT found = SendMessageA(Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
  // The high word says the point lies outside every item.
  return HIWORD(found) != 0 ? -1 : static_cast<int>(LOWORD(found));
}

RECT TListBox::ItemRect(int index) const {
  RECT rect{};
  SendMessageA(Handle(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
  return rect;
}

int TListBox::HorizontalExtent() const {
  return static_cast<int>(SendMessageA(Handle(), LB_GETHORIZONTALEXTENT, 0, 0));
}

void TListBox::SetHorizontalExtent(int width) {
  SendMessageA(Handle(), LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(width), 0);
}

DWORD TEdit::Style() const {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
  if (Description().readOnly) style |= ES_READONLY;
  return style;
}

std::string TEdit::Text() const { return WindowText(Handle()); }

void TEdit::SetText(const std::string& text) { SetWindowTextA(Handle(), text.c_str()); }

void TButton::HandleCommand(WORD code) {
  if (code == BN_CLICKED) RaiseEvent(OnClick, *this);
}

void TButton::BindEvent(const std::string& eventName, TNotifyEvent handler) {
  if (eventName != "OnClick") TControl::BindEvent(eventName, std::move(handler));
  OnClick = std::move(handler);
}

}  // namespace framework
