/*
 * Writes shared still-image fields into a StreamFields record. SetIccProfile also sets ColorSpace,
 * and SetColorSpaceUnlessProfiled skips once a profile exists, so the profile's name wins in
 * either call order.
 */
#include "ImageMetadata.h"

#include <cmath>
#include <cstdio>

namespace vxa {

std::string TrimmedDecimal(double value, int decimals) {
  if (!std::isfinite(value)) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string result = text;
  // Zeros are trimmed only after a decimal point, so 720 with zero decimals stays "720", while
  // 72.00 becomes "72." and then "72".
  if (result.find('.') != std::string::npos) {
    while (result.back() == '0') result.pop_back();
    if (result.back() == '.') result.pop_back();
  }
  // A small negative such as -0.001 at two decimals prints "-0.00", which trims to "-0".
  if (result == "-0") return std::string(1, '0');
  return result;
}

void SetResolution(StreamFields& image, double xDpi, double yDpi) {
  // Two decimals: 2835 dots per metre is 72.01 dpi.
  if (std::isfinite(xDpi) && xDpi > 0) image.Set("ResolutionX", TrimmedDecimal(xDpi, 2));
  if (std::isfinite(yDpi) && yDpi > 0) image.Set("ResolutionY", TrimmedDecimal(yDpi, 2));
}

void SetIccProfile(StreamFields& image, const std::string& description) {
  if (description.empty()) return;
  image.Set("ICCProfile", description);
  image.Set("ColorSpace", description);
}

void SetColorSpaceUnlessProfiled(StreamFields& image, const std::string& name) {
  if (!image.Has("ICCProfile")) image.Set("ColorSpace", name);
}

}  // namespace vxa
