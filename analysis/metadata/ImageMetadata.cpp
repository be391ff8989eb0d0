/*
 * Shared helpers that write image fields for the still-image readers: trimmed decimals,
 * resolution, the ICC profile's description, coded colour names and orientation wording. The
 * colour-space line has a precedence: SetIccProfile always writes ColorSpace, while
 * SetColorSpaceUnlessProfiled and SetCodedColour write it only when no ICCProfile field exists
 * yet, so a profile wins whichever order the calls come in.
 */
#include "metadata/ImageMetadata.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "codecs/CodecFields.h"

namespace vxa {

std::string TrimmedDecimal(double value, int decimals) {
  if (!std::isfinite(value)) return {};
  // Room for the largest double (309 digits) and the decimals.
  char text[400];
  // Decimals are capped at 40 so the text fits the buffer; e.g. 72.0 with 2 decimals prints
  // "72.00", trimmed below to "72".
  std::snprintf(text, sizeof text, "%.*f", std::min(decimals, 40), value);
  std::string result = text;
  // Zeros are stripped only after a point, so "100" keeps its zeros; with 0 decimals no point is
  // printed at all.
  if (result.find('.') != std::string::npos) {
    while (result.back() == '0') result.pop_back();
    if (result.back() == '.') result.pop_back();
  }
  // A small negative value such as -0.001 at 2 decimals prints "-0.00" and trims to "-0", shown as
  // "0".
  if (result == "-0") return std::string(1, '0');
  return result;
}

void SetResolution(ImageFields& image, double xDpi, double yDpi) {
  // Two decimals: 2835 dots per metre is 72.01 dpi.
  if (std::isfinite(xDpi) && xDpi > 0) image.Set("ResolutionX", TrimmedDecimal(xDpi, 2));
  if (std::isfinite(yDpi) && yDpi > 0) image.Set("ResolutionY", TrimmedDecimal(yDpi, 2));
}

void SetIccProfile(ImageFields& image, const std::string& description) {
  if (description.empty()) return;
  image.Set("ICCProfile", description);
  image.Set("ColorSpace", description);
}

void SetColorSpaceUnlessProfiled(ImageFields& image, const std::string& name) {
  if (!image.Has("ICCProfile")) image.Set("ColorSpace", name);
}

void SetCodedColour(ImageFields& image, const codec::ColourDescription& colour) {
  const std::string primaries = codec::ColourPrimariesName(colour.primaries);
  const std::string transfer = codec::TransferName(colour.transfer);
  if (!primaries.empty()) image.Set("ColorPrimaries", primaries);
  if (!transfer.empty()) image.Set("TransferCharacteristics", transfer);
  if (const std::string matrix = codec::MatrixName(colour.matrix); !matrix.empty())
    image.Set("MatrixCoefficients", matrix);
  // An unset fullRange leaves ColorRange untouched.
  if (colour.fullRange) image.Set("ColorRange", *colour.fullRange ? "Full" : "Limited");
  // The primaries name the space; the transfer only where it sets the space apart.
  constexpr unsigned kBt709 = 1, kBt2020 = 9, kDisplayP3 = 12;
  constexpr unsigned kSrgbTransfer = 13, kPq = 16, kHlg = 18;
  // The primaries name is the default; e.g. primaries 9 with transfer 16 instead gives "BT.2100 "
  // plus the transfer's name.
  std::string space = primaries;
  if (colour.transfer == kSrgbTransfer && colour.primaries == kBt709)
    space = "sRGB";
  else if (colour.transfer == kSrgbTransfer && colour.primaries == kDisplayP3)
    space = "Display P3";
  else if (colour.primaries == kBt2020 && (colour.transfer == kPq || colour.transfer == kHlg))
    space = "BT.2100 " + transfer;
  if (!space.empty()) SetColorSpaceUnlessProfiled(image, space);
}

const char* OrientationName(int code) {
  static const char* const names[] = {
      "Horizontal (normal)",
      "Mirror horizontal",
      "Rotate 180",
      "Mirror vertical",
      "Mirror horizontal and rotate 270 CW",
      "Rotate 90 CW",
      "Mirror horizontal and rotate 90 CW",
      "Rotate 270 CW",
  };
  // Code 1 is the first entry, hence the shift by one.
  if (code < 1 || code > 8) return nullptr;
  return names[code - 1];
}

}  // namespace vxa
