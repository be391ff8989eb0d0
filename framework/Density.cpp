/*
 * Converts design lengths to screen pixels and reads the screen's vertical density, falling back
 * to 96.
 */
#include "Density.h"

#include <windows.h>

#include "Handles.h"

namespace framework {

int ScaleForDensity(int designLength, int pixelsPerInch) {
  // MulDiv rounds: 10 at 120 gives 12.5, so 13.
  return MulDiv(designLength, pixelsPerInch, kDesignPixelsPerInch);
}

int ScreenPixelsPerInch() {
  TWindowDC screen(nullptr);
  const int density = screen.Get() != nullptr ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
  return density > 0 ? density : kDesignPixelsPerInch;
}

}  // namespace framework
