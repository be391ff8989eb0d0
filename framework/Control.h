#pragma once

#include <windows.h>

#include <functional>

#include "Component.h"
#include "FormDescription.h"
#include "Handles.h"

namespace framework {

// One child control over a system window class. The form creates it from its description, scales
// it, keeps it anchored and reflects the control's own notifications back to it.
class TControl : public TComponent {
 public:
  explicit TControl(const TControlDescription& description);

  // Creates the window at the description's place, scaled to the density; a control without a
  // font of its own uses the parent's.
  void Create(HWND parent, int pixelsPerInch, HFONT parentFont);

  // Lays the control out anew for another density, as Create did, its parent's client area being
  // `designClient` (the form's laid-out client area at that density); the anchors then place it.
  void Rescale(int pixelsPerInch, HFONT parentFont, SIZE designClient);

  // Keeps the distances to the client area's edges named by the anchors, as laid out.
  void ApplyAnchors(int clientWidth, int clientHeight);

  // A notification code from WM_COMMAND that the parent reflected to this control.
  virtual void HandleCommand(WORD code);

  // Offered each key press meant for the control before the control sees it; true when it was
  // handled (a shortcut of the form's), and then the control does not see it.
  void SetKeyPreview(std::function<bool(const MSG&)> preview) { keyPreview_ = std::move(preview); }

  // Binds a handler to the control's event of that name; a control without such an event refuses.
  virtual void BindEvent(const std::string& eventName, TNotifyEvent handler);

  // The control's object for a window handle, or null for a window that is none of ours.
  static TControl* FromHandle(HWND window);

  HWND Handle() const { return handle_; }
  HFONT Font() const { return font_; }

 protected:
  virtual const char* WindowClass() const = 0;
  virtual DWORD Style() const = 0;
  virtual DWORD ExtendedStyle() const { return WS_EX_CLIENTEDGE; }
  const TControlDescription& Description() const { return description_; }

 private:
  static LRESULT CALLBACK SubclassProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
  void LayOut(int pixelsPerInch, SIZE parentClient);
  void ApplyFont(int pixelsPerInch, HFONT parentFont);

  TControlDescription description_;
  HWND handle_ = nullptr;
  WNDPROC systemProcedure_ = nullptr;
  std::function<bool(const MSG&)> keyPreview_;
  TFontHandle ownFont_;
  HFONT font_ = nullptr;
  RECT designBounds_{};  // scaled: left, top, right and bottom distances to the client's edges
  int width_ = 0;
  int height_ = 0;
};

// A font from its description, at the given density.
TFontHandle CreateFontFor(const TFontDescription& description, int pixelsPerInch);

}  // namespace framework
