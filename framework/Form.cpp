/*
 * Builds a top-level window and its controls from a form description, then routes the window's
 * messages back to the form. The derived form publishes its fields and methods first, since Create
 * looks them up by name while it creates the controls. Create must come before Show. From
 * WM_NCCREATE to WM_NCDESTROY the window's user data points at the form and handle_ holds the
 * window. HandleMessage passes control notifications on, keeps the anchors and focus, and lays the
 * window out again when the density changes.
 */
#include "Form.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "Application.h"
#include "Density.h"
#include "Placement.h"
#include "StdControls.h"

namespace framework {

namespace {

constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExtendedStyle = WS_EX_CONTROLPARENT;

// The switch covers each enumerator, so the throw is reached only for a kind value outside the
// enumeration.
std::unique_ptr<TControl> MakeControl(const TControlDescription& description) {
  switch (description.kind) {
    case TControlKind::ListBox:
      return std::make_unique<TListBox>(description);
    case TControlKind::Edit:
      return std::make_unique<TEdit>(description);
    case TControlKind::Button:
      return std::make_unique<TButton>(description);
  }
  throw std::logic_error("Unknown kind of control " + description.name);
}

}  // namespace

TForm::TForm(const TFormDescription& description)
    : TComponent(description.name), description_(description) {}

TForm::~TForm() {
  if (handle_ != nullptr) DestroyWindow(handle_);
}

// A class of that name already registered in the process is reused as it stands, so a second form
// with the same class name keeps the first one's icon and background.
void TForm::RegisterWindowClass() const {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof(existing);
  const HINSTANCE instance = Application().Instance();
  if (GetClassInfoExA(instance, description_.className.c_str(), &existing)) return;

  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = &TForm::WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, "MAINICON");
  windowClass.hIconSm =
      static_cast<HICON>(LoadImageA(instance, "MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                    GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // A class brush given as a system colour index must be the index plus one, so COLOR_BTNFACE (15)
  // is stored as 16.
  windowClass.hbrBackground =
      reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(description_.color + 1));
  windowClass.lpszClassName = description_.className.c_str();
  if (RegisterClassExA(&windowClass) == 0)
    throw std::runtime_error("Unable to register the window class " + description_.className);
}

void TForm::Create() {
  pixelsPerInch_ = ScreenPixelsPerInch();
  font_ = CreateFontFor(description_.font, pixelsPerInch_);
  RegisterWindowClass();

  // The description holds the client area as laid out; the outer size follows from the frame.
  RECT outer{0, 0, ScaleForDensity(description_.clientWidth, pixelsPerInch_),
             ScaleForDensity(description_.clientHeight, pixelsPerInch_)};
  // Grows the rectangle by the frame and caption of the same styles; FALSE counts no menu bar.
  AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExtendedStyle);
  // Passing this lets WindowProcedure set handle_ at WM_NCCREATE, before this call returns. The
  // window is placed at 0,0 and is not visible, because Show centres it later.
  const HWND created =
      CreateWindowExA(kFormExtendedStyle, description_.className.c_str(),
                      description_.caption.c_str(), kFormStyle, 0, 0, outer.right - outer.left,
                      outer.bottom - outer.top, nullptr, nullptr, Application().Instance(), this);
  if (created == nullptr) throw std::runtime_error("Unable to create the window " + Name());
  // The window and its taskbar entry show the program's icon.
  const HINSTANCE instance = Application().Instance();
  SendMessageA(handle_, WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(LoadIconA(instance, "MAINICON")));
  SendMessageA(handle_, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(LoadImageA(instance, "MAINICON", IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), LR_SHARED)));

  // The controls need handle_ as their parent and font_, so they come after the window.
  CreateControls();
  // The name is resolved here, so an unknown show handler fails in Create rather than at the first
  // Show.
  if (!description_.onShow.empty()) onShow_ = MethodNamed(description_.onShow);
}

void TForm::CreateControls() {
  std::vector<const TControlDescription*> inTabOrder;
  for (const auto& control : description_.controls) inTabOrder.push_back(&control);
  // The sort is stable, so equal tab orders keep description order. Tab orders 2, 0, 0 give the
  // second, third, first.
  std::stable_sort(inTabOrder.begin(), inTabOrder.end(),
                   [](const auto* a, const auto* b) { return a->tabOrder < b->tabOrder; });

  // Created in tab order, so the window order is the tab order.
  for (const auto* description : inTabOrder) {
    auto control = MakeControl(*description);
    control->Create(handle_, pixelsPerInch_, font_.Get());
    // Going through the virtual IsShortCut lets a derived form see each key first.
    control->SetKeyPreview([this](const MSG& message) { return IsShortCut(message); });
    if (!description->onClick.empty())
      control->BindEvent("OnClick", MethodNamed(description->onClick));
    const auto field = fields_.find(description->name);
    // The field points at the control object, not at the vector slot, so later push_backs leave it
    // valid.
    if (field != fields_.end()) field->second(*control);
    controls_.push_back(std::move(control));
  }
}

TNotifyEvent TForm::MethodNamed(const std::string& name) const {
  const auto method = methods_.find(name);
  if (method == methods_.end()) throw std::logic_error(Name() + " has no method " + name);
  return method->second;
}

void TForm::Show() {
  // Does nothing before Create and after the window is gone.
  if (handle_ == nullptr) return;
  if (!shownBefore_) {
    shownBefore_ = true;
    RaiseEvent(onShow_, *this);
    if (handle_ == nullptr) return;  // closed by the show event: the window never appears

    RECT outer{};
    GetWindowRect(handle_, &outer);
    // Centres on the span of all monitors, not on one monitor.
    const POINT origin =
        CentredOrigin(VirtualDesktop(), SIZE{outer.right - outer.left, outer.bottom - outer.top});
    SetWindowPos(handle_, nullptr, origin.x, origin.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(handle_, SW_SHOWNORMAL);
  UpdateWindow(handle_);
}

void TForm::Close() {
  // Runs synchronously. When WM_CLOSE reaches DefWindowProcA, the window is destroyed and handle_
  // is null on return.
  if (handle_ != nullptr) SendMessageA(handle_, WM_CLOSE, 0, 0);
}

bool TForm::IsShortCut(const MSG&) { return false; }

void TForm::Rescale(int pixelsPerInch, const RECT& suggested) {
  pixelsPerInch_ = pixelsPerInch;
  // The new font is built before the old one is released, and is moved into font_ only after every
  // control has switched to it.
  TFontHandle font = CreateFontFor(description_.font, pixelsPerInch_);
  const SIZE designClient{ScaleForDensity(description_.clientWidth, pixelsPerInch_),
                          ScaleForDensity(description_.clientHeight, pixelsPerInch_)};
  for (const auto& control : controls_) control->Rescale(pixelsPerInch_, font.Get(), designClient);
  font_ = std::move(font);  // the controls no longer use the old one
  SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // The anchors apply even when the size stayed, and so no WM_SIZE came.
  RECT client{};
  GetClientRect(handle_, &client);
  // The client rectangle starts at 0,0, so right and bottom are the width and height.
  for (const auto& control : controls_) control->ApplyAnchors(client.right, client.bottom);
  RedrawWindow(handle_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TForm::RestoreFocus() {
  // Both checks are needed because the remembered control may have been destroyed, or its handle
  // reused, since focus was saved.
  if (lastFocus_ != nullptr && IsWindow(lastFocus_) && IsChild(handle_, lastFocus_)) {
    SetFocus(lastFocus_);
    return;
  }
  // Otherwise the first control in tab order.
  const HWND first = GetNextDlgTabItem(handle_, nullptr, FALSE);
  if (first != nullptr) SetFocus(first);
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // A nonzero lParam is a control's handle, and the high word of wParam is its notification,
      // such as BN_CLICKED. Menu and accelerator commands carry 0 and go to DefWindowProcA.
      if (lParam != 0) {
        if (TControl* control = TControl::FromHandle(reinterpret_cast<HWND>(lParam))) {
          control->HandleCommand(HIWORD(wParam));
        }
        return 0;
      }
      break;
    case WM_SIZE:
      // Minimizing reports a 0 by 0 client area, which would pull anchored controls out of place.
      if (wParam != SIZE_MINIMIZED) {
        for (const auto& control : controls_) control->ApplyAnchors(LOWORD(lParam), HIWORD(lParam));
      }
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        // Remembered so that reactivation returns focus to the same control.
        if (focus != nullptr && IsChild(handle_, focus)) lastFocus_ = focus;
      } else {
        RestoreFocus();
      }
      return 0;
    case WM_SETFOCUS:
      RestoreFocus();
      return 0;
    case WM_DPICHANGED:
      // Per-monitor awareness: the window moved to a screen of another density, or the density
      // changed. wParam holds the new density, lParam the bounds the system suggests for it.
      Rescale(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_GETFONT:
      // The form's font, which its controls without a font of their own use too.
      return reinterpret_cast<LRESULT>(font_.Get());
    case WM_DESTROY:
      Application().FormDestroyed(*this);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(handle_, message, wParam, lParam);
}

LRESULT CALLBACK TForm::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // No exception may leave a window procedure: whatever a message's handling throws is reported.
  try {
    TForm* form = nullptr;
    if (message == WM_NCCREATE) {
      form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
      form->handle_ = window;
    } else {
      form = reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    }
    if (form == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    // Unlinking on the last message means later lookups find no form and the destructor does not
    // destroy the window a second time.
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      form->handle_ = nullptr;
      return DefWindowProcA(window, message, wParam, lParam);
    }
    return form->HandleMessage(message, wParam, lParam);
  } catch (...) {
    Application().HandleException();
    // For WM_NCCREATE, this 0 makes CreateWindowExA fail, so Create throws.
    return 0;
  }
}

}  // namespace framework
