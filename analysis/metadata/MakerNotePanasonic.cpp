// Panasonic's note ("Panasonic\0\0\0", a directory at 12 in EXIF's byte order, offsets from the
// EXIF block's TIFF header).
#include <string>

#include "metadata/MakerNoteReading.h"

namespace vxa::makernote {

namespace {

// Tag numbers within the note's directory.
enum PanasonicTag : std::uint16_t {
  kFirmware = 0x0002,
  kInternalSerial = 0x0025,
  kLensType = 0x0051,
  kLensSerialNumber = 0x0052,
};
// The directory starts 12 bytes into the note, just past the header.
constexpr std::uint64_t kDirectory = 12;
constexpr std::size_t kFirmwareBytes = 4;

// The firmware's four numbers, one a byte: "0.1.0.8".
std::string FirmwareText(const tiff::Reader& reader, const tiff::Directory& directory) {
  const tiff::Entry* entry = directory.Find(kFirmware);
  // Anything other than exactly four values gives no firmware text.
  if (!entry || entry->count != kFirmwareBytes) return {};
  const std::vector<std::uint8_t> bytes = reader.Values(*entry, kFirmwareBytes);
  if (bytes.size() != kFirmwareBytes) return {};
  std::string text;
  for (std::uint8_t byte : bytes) text += (text.empty() ? "" : ".") + std::to_string(byte);
  return text;
}

}  // namespace

Facts ReadPanasonic(const Note& note) {
  const tiff::Layout& exif = note.place.exif;
  const tiff::Reader reader(note.source, note.Inside(exif.bigEndian, exif.base));
  // The note's offset is rebased because its entries count from the EXIF TIFF header, not from the
  // note.
  const std::optional<tiff::Directory> directory =
      reader.ReadDirectory(note.place.start + kDirectory - exif.base);
  if (!directory) return {};
  Facts facts;
  facts.firmware = FirmwareText(reader, *directory);
  // Tags that are absent leave their fields as empty strings.
  facts.serialNumber = TextOf(reader, *directory, kInternalSerial);
  facts.lensModel = TextOf(reader, *directory, kLensType);
  facts.lensSerialNumber = TextOf(reader, *directory, kLensSerialNumber);
  return facts;
}

}  // namespace vxa::makernote
