/*
 * Builds the device name and the ISO 6709 location text.
 */
#include "metadata/CaptureFields.h"

#include <cmath>
#include <cstdio>

namespace vxa {

std::string DeviceName(const std::string& make, const std::string& model) {
  // The prefix test is case-sensitive, so "CANON" and "Canon EOS R" give "CANON Canon EOS R".
  if (make.empty() || model.empty()) return make.empty() ? model : make;
  if (model.size() >= make.size() && model.compare(0, make.size(), make) == 0) return model;
  return make + " " + model;
}

std::string Iso6709(double latitude, double longitude, const std::optional<double>& altitude) {
  char text[96];
  // Zero-padded widths 10 and 11 include the sign: -0.1246 longitude becomes "-000.124600".
  std::snprintf(text, sizeof text, "%+010.6f%+011.6f", latitude, longitude);
  std::string location = text;
  if (altitude && std::fabs(*altitude) < kMaxAltitude) {
    std::snprintf(text, sizeof text, "%+.3f", *altitude);
    location += text;
  }
  return location + "/";
}

}  // namespace vxa
