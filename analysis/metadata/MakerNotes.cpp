/*
 * Implements the Note helpers and the dispatcher that picks a maker's reader for a note.
 * ReadMakerNote builds a Note over the note's place and refuses a note that lies outside its EXIF
 * block. It then reads the note's first bytes into `head`, tries the header signatures, and only
 * after those falls back to the camera's Make for layouts that have no header. Note::Inside gives
 * every reader a layout whose span is the overlap of the note and the EXIF block. TextOf,
 * IntegerOf and PositiveNumberOf turn a missing tag into an empty result. AsShootingFields maps
 * the facts onto the fields EXIF's own tags fill.
 */
#include "metadata/MakerNotes.h"

#include <algorithm>
#include <cctype>

#include "metadata/MakerNoteReading.h"

namespace vxa::makernote {

bool Note::StartsWith(std::string_view signature) const {
  return head.size() >= signature.size() &&
         std::equal(signature.begin(), signature.end(), head.begin());
}

tiff::Layout Note::Inside(bool bigEndian, std::uint64_t base) const {
  // The note's end is start + length, held at the largest position when the sum wraps; without
  // this, a start near the top with a length of 0x20 would wrap to a small end and give a wrong
  // span.
  const std::uint64_t end =
      place.start + place.length < place.start ? UINT64_MAX : place.start + place.length;
  // The span is the overlap of the note and the EXIF block: the later of the two starts and the
  // earlier of the two ends. When the two do not overlap, spanStart >= spanEnd, and ReadMakerNote
  // refuses the note.
  return tiff::Layout{.bigEndian = bigEndian,
                      .bigTiff = false,
                      .base = base,
                      .spanStart = std::max(place.start, place.exif.spanStart),
                      .spanEnd = std::min(end, place.exif.spanEnd)};
}

std::optional<bool> Note::ByteOrderAt(std::size_t at) const {
  // Two bytes from `at` must lie in the head, so a short note gives nothing here.
  if (head.size() < at + 2) return std::nullopt;
  // "II" means little-endian (false) and "MM" means big-endian (true).
  if (head[at] == 'I' && head[at + 1] == 'I') return false;
  if (head[at] == 'M' && head[at + 1] == 'M') return true;
  return std::nullopt;
}

std::string TextOf(const tiff::Reader& reader, const tiff::Directory& directory,
                   std::uint16_t tag) {
  const tiff::Entry* entry = directory.Find(tag);
  return entry ? reader.Text(*entry, kMaxNoteText) : std::string();
}

std::optional<std::int64_t> IntegerOf(const tiff::Reader& reader, const tiff::Directory& directory,
                                      std::uint16_t tag) {
  const tiff::Entry* entry = directory.Find(tag);
  return entry ? reader.Integer(*entry) : std::nullopt;
}

std::optional<double> PositiveNumberOf(const tiff::Reader& reader, const tiff::Directory& directory,
                                       std::uint16_t tag, std::uint32_t index) {
  const tiff::Entry* entry = directory.Find(tag);
  if (!entry || index >= entry->count) return std::nullopt;
  const std::optional<double> value = reader.Number(*entry, index);
  // The test !(*value > 0) refuses NaN as well as zero and negative numbers.
  if (!value || !(*value > 0)) return std::nullopt;
  return value;
}

namespace {

// IFD0's Make, upper-cased, starts with `prefix`.
bool MakeIs(std::string_view make, std::string_view prefix) {
  // Each character of `make` is upper-cased before the compare, so the prefix must be given in
  // upper case; "Canon Inc." matches "CANON".
  if (make.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(make[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

Facts ReadMakerNote(Source& source, const NotePlace& place, std::string_view make,
                    std::string_view model) {
  Note note{source, place, {}};
  // The base here is the note's start, but only this layout's span is used, for the checks and the
  // head's size.
  const tiff::Layout whole = note.Inside(place.exif.bigEndian, place.start);
  // A note that starts before the EXIF base is refused because readers count from the EXIF base;
  // ReadSony subtracts exif.base from place.start, which would wrap.
  if (whole.spanStart >= whole.spanEnd || place.start < place.exif.spanStart ||
      place.start < place.exif.base)
    return {};
  // The head is at most kHeadBytes bytes and never more than the span; a 10-byte note gives a
  // 10-byte head, in which no 12-byte signature is found.
  note.head = source.Read(place.start,
                          std::min<std::uint64_t>(kHeadBytes, whole.spanEnd - whole.spanStart));

  // The header signatures first: makers' notes are found under other makes too (a Nikon note in
  // a file whose Make a retailer rebranded, Olympus' layout in OM System's bodies).
  if (note.StartsWith(std::string_view("Nikon\0", 6))) return ReadNikon(note);
  if (note.StartsWith(std::string_view("SONY DSC \0\0\0", 12)) ||
      note.StartsWith(std::string_view("SONY CAM \0\0\0", 12)))
    return ReadSony(note);
  // The literal's 8 characters are compared without its terminating NUL.
  if (note.StartsWith("FUJIFILM")) return ReadFujifilm(note);
  if (note.StartsWith(std::string_view("OLYMP\0", 6)) ||
      note.StartsWith(std::string_view("OLYMPUS\0", 8)) ||
      note.StartsWith(std::string_view("OM SYSTEM\0", 10)))
    return ReadOlympus(note);
  if (note.StartsWith(std::string_view("Panasonic\0\0\0", 12))) return ReadPanasonic(note);
  if (note.StartsWith(std::string_view("AOC\0", 4)) ||
      note.StartsWith(std::string_view("PENTAX \0", 8)))
    return ReadPentax(note);
  // The layouts without a header: Canon's, and Nikon's oldest (type 2) of its early bodies.
  if (MakeIs(make, "CANON")) return ReadCanon(note, model);
  // A note that starts with "Nikon\0" has already returned above, so only headerless Nikon notes
  // reach this line.
  if (MakeIs(make, "NIKON")) return ReadNikon(note);
  // Apple's note ("Apple iOS\0") holds none of these facts: the lens is in EXIF's own tags.
  return {};
}

ShootingFields AsShootingFields(const Facts& facts) {
  ShootingFields fields;
  fields.lensModel = facts.lensModel;
  // The range text is only a fallback: it is filled when the note gives no lens name.
  if (facts.lensModel.empty()) fields.lensInfo = LensRangeText(facts.lensRange);
  fields.serialNumber = facts.serialNumber;
  fields.lensSerialNumber = facts.lensSerialNumber;
  return fields;
}

}  // namespace vxa::makernote
