/*
 * Turns EXIF's coded numbers into wording and fills Image fields from per-source shooting
 * settings. Each *Name function looks its value up through NameIn in a constant table of (number,
 * wording) pairs. The *Text helpers format numbers with TrimmedDecimal and decide which cases give
 * an empty text. kFields ties each Image field name to a ShootingFields member, so IsEmpty and
 * SetShootingFields walk one shared list.
 */
#include "metadata/ExifValues.h"

#include <cmath>
#include <span>

#include "metadata/ImageMetadata.h"

namespace vxa {

namespace {

// One table entry: a coded value and the wording EXIF gives it.
struct Named {
  int value;
  const char* name;
};

// The name `table` gives `value`; its number for one the table lacks (a fraction, a negative
// or a later addition to the table), and nothing for the value the table calls unknown.
std::string NameIn(std::span<const Named> table, double value, std::optional<int> unknown) {
  // A NaN or infinite value gives an empty text before any comparison.
  if (!std::isfinite(value)) return {};
  // Only whole values reach the unknown check and the table; 2.5, for example, skips both and
  // comes out as its number.
  if (value == std::floor(value)) {
    // ExposureProgramName(0) stops here with an empty text, while WhiteBalanceName(0) passes no
    // unknown and finds "Auto" in its table.
    if (unknown && value == *unknown) return {};
    for (const Named& entry : table)
      if (entry.value == value) return entry.name;
  }
  // A whole value the table lacks also ends here; ExposureProgramName(9), for example, gives its
  // number formatted to 4 decimals.
  return TrimmedDecimal(value, 4);
}

constexpr Named kExposurePrograms[] = {
    {1, "Manual"},           {2, "Normal program"},   {3, "Aperture priority"},
    {4, "Shutter priority"}, {5, "Creative program"}, {6, "Action program"},
    {7, "Portrait mode"},    {8, "Landscape mode"},
};

constexpr Named kMeteringModes[] = {
    {1, "Average"}, {2, "Center weighted average"},
    {3, "Spot"},    {4, "Multi-spot"},
    {5, "Pattern"}, {6, "Partial"},
    {255, "Other"},
};

constexpr Named kLightSources[] = {
    {1, "Daylight"},
    {2, "Fluorescent"},
    {3, "Tungsten (incandescent light)"},
    {4, "Flash"},
    {9, "Fine weather"},
    {10, "Cloudy weather"},
    {11, "Shade"},
    {12, "Daylight fluorescent (D 5700 - 7100K)"},
    {13, "Day white fluorescent (N 4600 - 5500K)"},
    {14, "Cool white fluorescent (W 3800 - 4500K)"},
    {15, "White fluorescent (WW 3250 - 3800K)"},
    {16, "Warm white fluorescent (L 2600 - 3250K)"},
    {17, "Standard light A"},
    {18, "Standard light B"},
    {19, "Standard light C"},
    {20, "D55"},
    {21, "D65"},
    {22, "D75"},
    {23, "D50"},
    {24, "ISO studio tungsten"},
    {255, "Other light source"},
};

constexpr Named kWhiteBalances[] = {{0, "Auto"}, {1, "Manual"}};

constexpr Named kSceneCaptureTypes[] = {
    {0, "Standard"}, {1, "Landscape"}, {2, "Portrait"}, {3, "Night scene"}};

// Contrast and Sharpness share their wording.
constexpr Named kProcessing[] = {{0, "Normal"}, {1, "Soft"}, {2, "Hard"}};

constexpr Named kSaturations[] = {{0, "Normal"}, {1, "Low saturation"}, {2, "High saturation"}};

// A focal length or f-number of a lens range: known when positive.
std::optional<double> Known(const std::optional<double>& value) {
  if (value && std::isfinite(*value) && *value > 0) return value;
  return std::nullopt;
}

// "low-high", or one number when both are the same or one is unknown.
std::string Span(const std::optional<double>& low, const std::optional<double>& high) {
  const std::optional<double> a = Known(low), b = Known(high);
  if (!a && !b) return {};
  // With one side known, that side alone is printed: a focal length of 50 with an unknown long end
  // gives "50".
  if (!a || !b) return TrimmedDecimal(a ? *a : *b, 2);
  const std::string first = TrimmedDecimal(*a, 2), second = TrimmedDecimal(*b, 2);
  // The two are compared after formatting to 2 decimals, so values that format alike print once;
  // 50 and 50 give "50" rather than "50-50".
  return first == second ? first : first + "-" + second;
}

}  // namespace

// Only the first three pass 0 as the unknown value; the other tables name 0, so it is looked up
// like any other number.
std::string ExposureProgramName(double value) { return NameIn(kExposurePrograms, value, 0); }
std::string MeteringModeName(double value) { return NameIn(kMeteringModes, value, 0); }
std::string LightSourceName(double value) { return NameIn(kLightSources, value, 0); }
std::string WhiteBalanceName(double value) { return NameIn(kWhiteBalances, value, {}); }
std::string SceneCaptureTypeName(double value) { return NameIn(kSceneCaptureTypes, value, {}); }
std::string ContrastName(double value) { return NameIn(kProcessing, value, {}); }
std::string SaturationName(double value) { return NameIn(kSaturations, value, {}); }
std::string SharpnessName(double value) { return NameIn(kProcessing, value, {}); }

std::string ExposureBiasText(double ev) {
  const std::string text = TrimmedDecimal(ev, 1);
  // Empty, "0" and negative texts are returned unchanged, so only a positive value gains a sign: 1
  // gives "+1".
  if (text.empty() || text == "0" || text.front() == '-') return text;
  return "+" + text;
}

std::string DigitalZoomRatioText(double ratio) {
  if (!std::isfinite(ratio) || ratio <= 0) return {};
  return TrimmedDecimal(ratio, 2);
}

std::string SubjectDistanceText(std::uint32_t numerator, std::uint32_t denominator) {
  if (numerator == 0) return {};  // unknown, and 0/0 with it
  // 0xFFFFFFFF is checked before any division, and a zero denominator with a nonzero numerator,
  // such as 5/0, also gives "Infinity".
  if (numerator == 0xFFFFFFFF || denominator == 0) return "Infinity";
  // 1500/1000, for example, gives 1.5, formatted to 3 decimals.
  return TrimmedDecimal(double(numerator) / double(denominator), 3);
}

std::string LensRangeText(const LensRange& lens) {
  const std::string focal = Span(lens.shortestFocal, lens.longestFocal);
  const std::string aperture = Span(lens.fNumberAtShortest, lens.fNumberAtLongest);
  // "mm" follows the focal part only when it is present, and "f/" prefixes the aperture: 18-55
  // with 3.5-5.6 gives "18-55mm f/3.5-5.6", and an aperture alone gives "f/1.8".
  if (aperture.empty()) return focal.empty() ? focal : focal + "mm";
  return focal.empty() ? "f/" + aperture : focal + "mm f/" + aperture;
}

namespace {

// Pairs an Image field name with the ShootingFields member that holds its text.
struct FieldOf {
  ImageField name;
  std::string ShootingFields::*member;
};
// Both IsEmpty and SetShootingFields see only the members listed here; a member added to
// ShootingFields is ignored by both until it has an entry.
constexpr FieldOf kFields[] = {
    {"ExposureProgram", &ShootingFields::exposureProgram},
    {"ExposureBias", &ShootingFields::exposureBias},
    {"MeteringMode", &ShootingFields::meteringMode},
    {"LightSource", &ShootingFields::lightSource},
    {"WhiteBalance", &ShootingFields::whiteBalance},
    {"SceneCaptureType", &ShootingFields::sceneCaptureType},
    {"DigitalZoomRatio", &ShootingFields::digitalZoomRatio},
    {"SubjectDistance", &ShootingFields::subjectDistance},
    {"Contrast", &ShootingFields::contrast},
    {"Saturation", &ShootingFields::saturation},
    {"Sharpness", &ShootingFields::sharpness},
    {"LensMake", &ShootingFields::lensMake},
    {"LensModel", &ShootingFields::lensModel},
    {"LensInfo", &ShootingFields::lensInfo},
    {"SerialNumber", &ShootingFields::serialNumber},
    {"LensSerialNumber", &ShootingFields::lensSerialNumber},
    {"ImageUniqueID", &ShootingFields::imageUniqueId},
};

}  // namespace

// True only when every member listed in kFields is empty.
bool IsEmpty(const ShootingFields& fields) {
  for (const FieldOf& field : kFields)
    if (!(fields.*field.member).empty()) return false;
  return true;
}

void SetShootingFields(const ShootingFields& first, const ShootingFields& second,
                       ImageFields& image) {
  for (const FieldOf& field : kFields) {
    // A field that `image` already holds is kept, so a value set before this call wins over both
    // sources.
    if (image.Has(field.name)) continue;
    // The choice is made per field: if `first` has no lensModel but `second` has one, `second`'s
    // value is used for that field alone.
    const std::string& value =
        (first.*field.member).empty() ? second.*field.member : first.*field.member;
    if (!value.empty()) image.Set(field.name, value);
  }
}

}  // namespace vxa
