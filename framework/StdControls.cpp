#include "StdControls.h"

namespace framework {

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthA(window);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

TTextCanvas::TTextCanvas(HWND window, HFONT font) : dc_(window), font_(dc_.Get(), font) {}

int TTextCanvas::TextWidth(const std::string& text) const {
    SIZE extent{};
    if (text.empty() || !GetTextExtentPoint32A(dc_.Get(), text.data(), static_cast<int>(text.size()), &extent)) return 0;
    return extent.cx;
}

TRedrawSuspension::TRedrawSuspension(HWND window) : window_(window), suspended_(IsWindowVisible(window) != FALSE) {
    if (suspended_) SendMessageA(window_, WM_SETREDRAW, FALSE, 0);
}

TRedrawSuspension::~TRedrawSuspension() {
    if (!suspended_) return;
    SendMessageA(window_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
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

int TListBox::Count() const {
    return static_cast<int>(SendMessageA(Handle(), LB_GETCOUNT, 0, 0));
}

std::string TListBox::Item(int index) const {
    const LRESULT length = SendMessageA(Handle(), LB_GETTEXTLEN, index, 0);
    if (length == LB_ERR) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const LRESULT copied = SendMessageA(Handle(), LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == LB_ERR ? 0 : static_cast<size_t>(copied));
    return text;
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

std::string TEdit::Text() const {
    return WindowText(Handle());
}

void TEdit::SetText(const std::string& text) {
    SetWindowTextA(Handle(), text.c_str());
}

void TButton::HandleCommand(WORD code) {
    if (code == BN_CLICKED) RaiseEvent(OnClick, *this);
}

void TButton::BindEvent(const std::string& eventName, TNotifyEvent handler) {
    if (eventName != "OnClick") TControl::BindEvent(eventName, std::move(handler));
    OnClick = std::move(handler);
}

}  // namespace framework
