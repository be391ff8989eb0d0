#pragma once

#include <windows.h>

namespace framework {

// The top-left corner that centres a window of the given outer size on the desktop: half the
// difference of the widths and of the heights, a negative half becoming 0, counted from the
// desktop's own top-left corner.
POINT CentredOrigin(const RECT& desktop, SIZE window);

// The area that all monitors span together.
RECT VirtualDesktop();

}  // namespace framework
