/*
 * Finds where to place a window so that it is centred on the span of all monitors.
 */
#include "Placement.h"

#include <algorithm>

namespace framework {

POINT CentredOrigin(const RECT& desktop, SIZE window) {
  // A desktop 1920 wide and a window 800 wide give 560; a window 2000 wide gives -40, which
  // becomes 0.
  const LONG left = std::max<LONG>(0, (desktop.right - desktop.left - window.cx) / 2);
  const LONG top = std::max<LONG>(0, (desktop.bottom - desktop.top - window.cy) / 2);
  return POINT{desktop.left + left, desktop.top + top};
}

RECT VirtualDesktop() {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return RECT{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
              top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

}  // namespace framework
