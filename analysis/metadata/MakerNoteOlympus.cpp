// Olympus' and OM System's notes, three layouts: type 1 ("OLYMP\0", a directory at 8 in EXIF's
// byte order, offsets from the EXIF block's TIFF header), type 2 ("OLYMPUS\0" and a byte order,
// a directory at 12, offsets from the note's start) and OM System's ("OM SYSTEM\0\0\0" and a
// byte order, a directory at 16, offsets from the note's start). The body's and lens's facts are
// in the Equipment directory the note points to.
#include <cmath>
#include <cstdio>
#include <string>

#include "metadata/MakerNoteReading.h"

namespace vxa::makernote {

namespace {

constexpr std::uint16_t kEquipment = 0x2010;
enum EquipmentTag : std::uint16_t {
  kSerialNumber = 0x0101,
  kBodyFirmware = 0x0104,
  kLensSerialNumber = 0x0202,
  kLensModel = 0x0203,
  kApertureAtShortest = 0x0205,
  kApertureAtLongest = 0x0206,
  kShortestFocal = 0x0207,
  kLongestFocal = 0x0208,
};

struct Form {
  bool bigEndian;
  std::uint64_t base;       // source position the offsets count from
  std::uint64_t directory;  // the note's directory, from the base
};

std::optional<Form> FormOf(const Note& note) {
  const tiff::Layout& exif = note.place.exif;
  const std::uint64_t start = note.place.start;
  if (note.StartsWith(std::string_view("OLYMPUS\0", 8))) {
    const std::optional<bool> order = note.ByteOrderAt(8);
    if (!order) return std::nullopt;
    return Form{*order, start, 12};
  }
  if (note.StartsWith(std::string_view("OM SYSTEM\0\0\0", 12))) {
    const std::optional<bool> order = note.ByteOrderAt(12);
    if (!order) return std::nullopt;
    return Form{*order, start, 16};
  }
  return Form{exif.bigEndian, exif.base, start + 8 - exif.base};
}

// The body's firmware as Olympus prints its number: its hexadecimal digits with a point before
// the last three (0x1300 is "1.300").
std::string FirmwareText(std::int64_t value) {
  if (value <= 0 || value > UINT32_MAX) return {};
  const auto number = static_cast<unsigned>(value);
  char text[16];
  std::snprintf(text, sizeof text, "%x.%03x", number >> 12, number & 0xFFF);
  return text;
}

// An f-number as Equipment codes it: the square root of 2 to the power of a 256th of the value.
std::optional<double> ApertureOf(const tiff::Reader& reader, const tiff::Directory& directory,
                                 std::uint16_t tag) {
  const std::optional<std::int64_t> value = IntegerOf(reader, directory, tag);
  if (!value || *value <= 0 || *value > 0xFFFF) return std::nullopt;
  return std::round(std::pow(std::sqrt(2.0), static_cast<double>(*value) / 256) * 10) / 10;
}

std::optional<double> FocalOf(const tiff::Reader& reader, const tiff::Directory& directory,
                              std::uint16_t tag) {
  const std::optional<std::int64_t> value = IntegerOf(reader, directory, tag);
  if (!value || *value <= 0) return std::nullopt;
  return static_cast<double>(*value);
}

// Where Equipment lies: a directory offset (type IFD or LONG), or its bytes in the note
// (UNDEFINED, the older bodies), its own offsets from the same base.
std::optional<std::uint64_t> EquipmentOffset(const tiff::Reader& reader, const tiff::Entry& entry) {
  if (entry.type == tiff::kUndefined) {
    if (entry.valueOffset < reader.GetLayout().base) return std::nullopt;
    return entry.valueOffset - reader.GetLayout().base;
  }
  const std::optional<std::int64_t> offset = reader.Integer(entry);
  if (!offset || *offset <= 0) return std::nullopt;
  return static_cast<std::uint64_t>(*offset);
}

}  // namespace

Facts ReadOlympus(const Note& note) {
  const std::optional<Form> form = FormOf(note);
  if (!form) return {};
  const tiff::Reader reader(note.source, note.Inside(form->bigEndian, form->base));
  tiff::DirectoryWalk walk(reader, kMaxNoteDirectories);
  const std::optional<tiff::Directory> main = walk.Visit(form->directory);
  if (!main) return {};
  const tiff::Entry* pointer = main->Find(kEquipment);
  if (!pointer) return {};
  const std::optional<std::uint64_t> offset = EquipmentOffset(reader, *pointer);
  if (!offset) return {};
  const std::optional<tiff::Directory> equipment = walk.Visit(*offset);
  if (!equipment) return {};
  Facts facts;
  facts.serialNumber = TextOf(reader, *equipment, kSerialNumber);
  if (const std::optional<std::int64_t> firmware = IntegerOf(reader, *equipment, kBodyFirmware))
    facts.firmware = FirmwareText(*firmware);
  facts.lensSerialNumber = TextOf(reader, *equipment, kLensSerialNumber);
  facts.lensModel = TextOf(reader, *equipment, kLensModel);
  facts.lensRange = {FocalOf(reader, *equipment, kShortestFocal),
                     FocalOf(reader, *equipment, kLongestFocal),
                     ApertureOf(reader, *equipment, kApertureAtShortest),
                     ApertureOf(reader, *equipment, kApertureAtLongest)};
  // One f-number alone would read as a prime's (the E-1 writes only the one at the longest).
  if (!facts.lensRange.fNumberAtShortest || !facts.lensRange.fNumberAtLongest)
    facts.lensRange.fNumberAtShortest = facts.lensRange.fNumberAtLongest = std::nullopt;
  return facts;
}

}  // namespace vxa::makernote
