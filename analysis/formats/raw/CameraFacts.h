// What a raw format keeps of the shot in a structure of its own (CIFF records, RAF's header, X3F's
// properties) rather than in EXIF, set in the same fields as EXIF's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/MediaReport.h"

namespace vxa {

struct CameraFacts {
  std::string make, model, lens;
  std::optional<std::int64_t> takenSeconds;  // the camera's local time, counted as if UTC
  std::optional<double> exposure, fNumber, iso, focalLength;
  int orientation = 0;  // EXIF's code, 0 when unknown
};

// EXIF's orientation code for a clockwise rotation of 0, 90, 180 or 270 degrees; 0 for others.
int RotationToOrientation(std::int64_t degrees);

// Sets what the facts hold; a field EXIF already set is kept.
void SetCameraFacts(const CameraFacts& facts, ImageFields& image, GeneralFields& general);

}  // namespace vxa
