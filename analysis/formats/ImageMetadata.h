// Image fields that several still-image readers fill alike: resolution in dots per inch, the ICC
// profile and the colour-space line, and numbers written without trailing zeros.
#pragma once

#include <string>

#include "MediaReport.h"

namespace vxa {

inline constexpr double kCentimetresPerInch = 2.54;
inline constexpr double kMetresPerInch = 0.0254;

// `value` with at most `decimals` decimals and no trailing zeros ("72", "2.8", "0.004");
// empty for a value that is not finite.
std::string TrimmedDecimal(double value, int decimals);

// ResolutionX and ResolutionY, in dots per inch; values that are not positive are not set.
void SetResolution(StreamFields& image, double xDpi, double yDpi);

// ICCProfile, the profile's description, which also names the colour space.
void SetIccProfile(StreamFields& image, const std::string& description);

// ColorSpace from a source weaker than an embedded profile (EXIF's ColorSpace tag): set unless an
// ICC profile already named the colour space.
void SetColorSpaceUnlessProfiled(StreamFields& image, const std::string& name);

}  // namespace vxa
