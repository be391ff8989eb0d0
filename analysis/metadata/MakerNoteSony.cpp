// Sony's note ("SONY DSC \0\0\0" or "SONY CAM \0\0\0", a directory at 12 in EXIF's byte order,
// offsets from the EXIF block's TIFF header). Most of its other tags are enciphered and not read.
#include "metadata/MakerNoteReading.h"

namespace vxa::makernote {

namespace {

constexpr std::uint16_t kLensSpec = 0xB02A;
constexpr std::uint64_t kDirectory = 12;
// LensSpec's 8 bytes: a flag byte, the shortest and longest focal lengths (2 bytes each) and the
// f-numbers at them (1 byte each), every number in binary-coded decimal, and a flag byte.
constexpr std::size_t kLensSpecSize = 8;

// The decimal digits of binary-coded `bytes`; nothing when a nibble is not a digit.
std::optional<int> Decimal(std::initializer_list<std::uint8_t> bytes) {
  int value = 0;
  for (std::uint8_t byte : bytes) {
    if ((byte >> 4) > 9 || (byte & 15) > 9) return std::nullopt;
    value = value * 100 + (byte >> 4) * 10 + (byte & 15);
  }
  return value;
}

std::optional<double> Positive(std::optional<int> value, double scale) {
  if (!value || *value == 0) return std::nullopt;
  return *value / scale;
}

}  // namespace

Facts ReadSony(const Note& note) {
  const tiff::Layout& exif = note.place.exif;
  const tiff::Reader reader(note.source, note.Inside(exif.bigEndian, exif.base));
  const std::optional<tiff::Directory> directory =
      reader.ReadDirectory(note.place.start + kDirectory - exif.base);
  if (!directory) return {};
  const tiff::Entry* spec = directory->Find(kLensSpec);
  if (!spec || spec->count != kLensSpecSize) return {};
  const std::vector<std::uint8_t> b = reader.Values(*spec, kLensSpecSize);
  if (b.size() != kLensSpecSize) return {};
  Facts facts;
  facts.lensRange = {Positive(Decimal({b[1], b[2]}), 1), Positive(Decimal({b[3], b[4]}), 1),
                     Positive(Decimal({b[5]}), 10), Positive(Decimal({b[6]}), 10)};
  return facts;
}

}  // namespace vxa::makernote
