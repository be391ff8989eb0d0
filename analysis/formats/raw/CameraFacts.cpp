/*
 * Copies what a raw format records about the shot into image and general fields, and never
 * overwrites a value already set, such as one from EXIF. It also maps a rotation in degrees to
 * EXIF's orientation code.
 */
#include "formats/raw/CameraFacts.h"

#include "core/DateTime.h"
#include "metadata/CaptureFields.h"
#include "metadata/ImageMetadata.h"

namespace vxa {

namespace {

template <Kind K>
void SetIfAbsent(Fields<K>& stream, SectionField<K> name, const std::string& value) {
  // Empty text is treated as missing, so an absent fact leaves the field unset, and an existing
  // value always wins.
  if (!value.empty() && !stream.Has(name)) stream.Set(name, value);
}

template <Kind K>
void SetNumber(Fields<K>& stream, SectionField<K> name, const std::optional<double>& value,
               int decimals) {
  // Missing, zero and negative numbers set nothing.
  if (value && *value > 0) SetIfAbsent(stream, name, TrimmedDecimal(*value, decimals));
}

}  // namespace

int RotationToOrientation(std::int64_t degrees) {
  // Only these four exact values map to a code. For example, -90 or 450 give 0.
  switch (degrees) {
    case 0:
      return 1;
    case 90:
      return 6;
    case 180:
      return 3;
    case 270:
      return 8;
    default:
      return 0;
  }
}

void SetCameraFacts(const CameraFacts& facts, ImageFields& image, GeneralFields& general) {
  SetIfAbsent(image, "CameraMake", facts.make);
  SetIfAbsent(image, "CameraModel", facts.model);
  SetIfAbsent(image, "LensModel", facts.lens);
  if (facts.takenSeconds) {
    std::string taken = UtcText(*facts.takenSeconds);  // local time: its " UTC" is not true
    // The suffix is stripped so the date reads as the camera's local time.
    if (taken.ends_with(" UTC")) taken.resize(taken.size() - 4);
    SetIfAbsent(image, "DateTaken", taken);
    SetIfAbsent(general, "EncodedDate", taken);
  }
  SetNumber(image, "ExposureTime", facts.exposure, 10);
  SetNumber(image, "FNumber", facts.fNumber, 4);
  SetNumber(image, "ISO", facts.iso, 0);
  SetNumber(image, "FocalLength", facts.focalLength, 4);
  // A null name leaves Orientation unset.
  if (const char* orientation = OrientationName(facts.orientation))
    SetIfAbsent(image, "Orientation", orientation);
  SetIfAbsent(general, "RecordingDevice", DeviceName(facts.make, facts.model));
}

}  // namespace vxa
