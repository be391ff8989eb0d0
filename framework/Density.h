#pragma once

namespace framework {

// Forms are laid out at this density; every other density scales them in ScaleForDensity alone.
constexpr int kDesignPixelsPerInch = 96;

// A length laid out at 96 pixels per inch, for a screen of the given density (rounded to nearest).
int ScaleForDensity(int designLength, int pixelsPerInch);

// The screen's density (pixels per inch, vertical) as the DPI-aware program sees it.
int ScreenPixelsPerInch();

}  // namespace framework
