// Image fields that several still-image readers fill alike: resolution in dots per inch, the ICC
// profile, the coded colour description and the colour-space line, the orientation's wording, and
// numbers written without trailing zeros.
#pragma once

#include <string>

#include "codecs/CodecParameters.h"
#include "core/MediaReport.h"

namespace vxa {

inline constexpr double kCentimetresPerInch = 2.54;
inline constexpr double kMetresPerInch = 0.0254;

// `value` with at most `decimals` decimals and no trailing zeros ("72", "2.8", "0.004");
// empty for a value that is not finite.
std::string TrimmedDecimal(double value, int decimals);

// ResolutionX and ResolutionY, in dots per inch; values that are not positive are not set.
void SetResolution(ImageFields& image, double xDpi, double yDpi);

// ICCProfile, the profile's description, which also names the colour space.
void SetIccProfile(ImageFields& image, const std::string& description);

// ColorPrimaries, TransferCharacteristics, MatrixCoefficients and ColorRange of a coded colour
// description (HEIF's nclx), named as for video; and the colour space they make (sRGB, Display
// P3, BT.2100 PQ, ...) unless an ICC profile already named it.
void SetCodedColour(ImageFields& image, const codec::ColourDescription& colour);

// ColorSpace from a source weaker than an embedded profile (EXIF's ColorSpace tag): set unless an
// ICC profile already named the colour space.
void SetColorSpaceUnlessProfiled(ImageFields& image, const std::string& name);

// EXIF's orientation codes 1 to 8 as photo tools word them ("Rotate 90 CW"); null for others.
const char* OrientationName(int code);

}  // namespace vxa
