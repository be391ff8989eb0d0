// EXIF's coded shooting values in the words EXIF itself gives them (its tables of exposure
// programs, metering modes, light sources, ...), its numbers as a photographer reads them (EV,
// metres, a lens's range), and the fields they fill, shared by the EXIF and XMP readers and by
// maker notes, which code the same things.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/MediaReport.h"

namespace vxa {

// The enumerated tags, each from its own table. A value the table does not name is given as its
// number; the tables' "not defined" and "unknown" (0 of ExposureProgram, MeteringMode and
// LightSource) say nothing and give an empty text.
std::string ExposureProgramName(double value);
std::string MeteringModeName(double value);
std::string LightSourceName(double value);
std::string WhiteBalanceName(double value);
std::string SceneCaptureTypeName(double value);
std::string ContrastName(double value);
std::string SaturationName(double value);
std::string SharpnessName(double value);

// Exposure compensation in EV, signed, to one decimal: "-0.7", "+1", "0".
std::string ExposureBiasText(double ev);
// The digital zoom ratio as a decimal; 0 (digital zoom not used) gives an empty text.
std::string DigitalZoomRatioText(double ratio);
// SubjectDistance's RATIONAL in metres: a numerator of 0xFFFFFFFF is infinity, and so is any
// other over a zero denominator (as photo tools write infinity); a numerator of 0 is an unknown
// distance (empty).
std::string SubjectDistanceText(std::uint32_t numerator, std::uint32_t denominator);

// A lens's focal lengths and smallest f-numbers (EXIF's tag 0xA432, DNG's LensInfo, the
// lens tables of maker notes): "18-55mm f/3.5-5.6", a prime "50mm f/1.8". A part that is missing
// or 0 (unknown) is left out; empty when all are.
struct LensRange {
  std::optional<double> shortestFocal, longestFocal, fNumberAtShortest, fNumberAtLongest;
};
std::string LensRangeText(const LensRange& lens);

// The shooting settings, lens and serial numbers of one source, each already in its field's
// wording; empty where the source says nothing.
struct ShootingFields {
  std::string exposureProgram, exposureBias, meteringMode, lightSource, whiteBalance;
  std::string sceneCaptureType, digitalZoomRatio, subjectDistance, contrast, saturation, sharpness;
  std::string lensMake, lensModel, lensInfo, serialNumber, lensSerialNumber;
  std::string imageUniqueId;
};
bool IsEmpty(const ShootingFields& fields);

// Sets each of these Image fields that `image` still lacks from the first source that gives it.
void SetShootingFields(const ShootingFields& first, const ShootingFields& second,
                       ImageFields& image);

}  // namespace vxa
