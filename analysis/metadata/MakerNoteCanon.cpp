// Canon's note: a directory at the note's start in EXIF's byte order, its offsets counting from
// the EXIF block's TIFF header.
#include <cstdio>
#include <string>

#include "metadata/MakerNoteReading.h"

namespace vxa::makernote {

namespace {

enum CanonTag : std::uint16_t {
  kCameraSettings = 0x0001,
  kFirmware = 0x0007,
  kSerialNumber = 0x000C,
  kLensModel = 0x0095,
  kInternalSerial = 0x0096,
};
// CameraSettings' entries: the lens's longest and shortest focal lengths, in focal units per mm.
constexpr std::uint32_t kLongFocal = 23, kShortFocal = 24, kFocalUnits = 25;

// "Firmware Version 5.3.1", "Firmware 1.0.2": the version alone.
std::string FirmwareVersion(std::string text) {
  for (std::string_view prefix : {"Firmware ", "Version ", "Ver "})
    if (text.starts_with(prefix)) text.erase(0, prefix.size());
  return text;
}

// The body's number as Canon prints it: six digits on the EOS-1D series, ten on the others.
std::string SerialText(std::int64_t serial, std::string_view model) {
  if (serial < 0 || serial > UINT32_MAX) return {};
  char text[16];
  const bool oneD = model.find("EOS-1D") != std::string_view::npos;
  std::snprintf(text, sizeof text, oneD ? "%06u" : "%010u", static_cast<unsigned>(serial));
  return text;
}

LensRange FocalRange(const tiff::Reader& reader, const tiff::Directory& directory) {
  const tiff::Entry* settings = directory.Find(kCameraSettings);
  if (!settings || settings->count <= kFocalUnits) return {};
  const std::optional<std::int64_t> longest = reader.Integer(*settings, kLongFocal);
  const std::optional<std::int64_t> shortest = reader.Integer(*settings, kShortFocal);
  const std::optional<std::int64_t> units = reader.Integer(*settings, kFocalUnits);
  const double perMm = units && *units > 0 ? static_cast<double>(*units) : 1.0;
  LensRange range;
  if (shortest && *shortest > 0) range.shortestFocal = static_cast<double>(*shortest) / perMm;
  if (longest && *longest > 0) range.longestFocal = static_cast<double>(*longest) / perMm;
  return range;
}

}  // namespace

Facts ReadCanon(const Note& note, std::string_view model) {
  const tiff::Reader reader(note.source,
                            note.Inside(note.place.exif.bigEndian, note.place.exif.base));
  const std::optional<tiff::Directory> directory =
      reader.ReadDirectory(note.place.start - note.place.exif.base);
  if (!directory) return {};
  Facts facts;
  facts.firmware = FirmwareVersion(TextOf(reader, *directory, kFirmware));
  if (const std::optional<std::int64_t> serial = IntegerOf(reader, *directory, kSerialNumber))
    facts.serialNumber = SerialText(*serial, model);
  if (facts.serialNumber.empty()) facts.serialNumber = TextOf(reader, *directory, kInternalSerial);
  facts.lensModel = TextOf(reader, *directory, kLensModel);
  facts.lensRange = FocalRange(reader, *directory);
  return facts;
}

}  // namespace vxa::makernote
