// Nikon's notes, three layouts: type 1 ("Nikon\0" 1 0, a directory at 8), type 2 (no header, a
// directory at the start), both in EXIF's byte order with offsets from the EXIF block's TIFF
// header; type 3 ("Nikon\0" 2 ..., a TIFF header of its own at 10, offsets from that header).
#include <string>

#include "metadata/MakerNoteReading.h"

namespace vxa::makernote {

namespace {

enum NikonTag : std::uint16_t {
  kSerialNumber = 0x001D,
  kLens = 0x0084,
  kSerialNumberText = 0x00A0,  // the older bodies' "No= 20025585"
  kShutterCount = 0x00A7,
};
constexpr std::uint64_t kType1Directory = 8;
constexpr std::uint64_t kType3Header = 10;

Facts ReadDirectoryFacts(const tiff::Reader& reader, std::uint64_t offset) {
  const std::optional<tiff::Directory> directory = reader.ReadDirectory(offset);
  if (!directory) return {};
  Facts facts;
  facts.serialNumber = TextOf(reader, *directory, kSerialNumber);
  if (facts.serialNumber.empty())
    facts.serialNumber = TextOf(reader, *directory, kSerialNumberText);
  if (const tiff::Entry* lens = directory->Find(kLens); lens && lens->count >= 4)
    facts.lensRange = {PositiveNumberOf(reader, *directory, kLens, 0),
                       PositiveNumberOf(reader, *directory, kLens, 1),
                       PositiveNumberOf(reader, *directory, kLens, 2),
                       PositiveNumberOf(reader, *directory, kLens, 3)};
  if (const std::optional<std::int64_t> count = IntegerOf(reader, *directory, kShutterCount);
      count && *count >= 0)
    facts.shutterCount = std::to_string(*count);
  return facts;
}

}  // namespace

Facts ReadNikon(const Note& note) {
  const tiff::Layout& exif = note.place.exif;
  const std::uint64_t start = note.place.start;
  if (!note.StartsWith(std::string_view("Nikon\0", 6)))
    return ReadDirectoryFacts(tiff::Reader(note.source, note.Inside(exif.bigEndian, exif.base)),
                              start - exif.base);
  if (note.head.size() > 6 && note.head[6] == 1)
    return ReadDirectoryFacts(tiff::Reader(note.source, note.Inside(exif.bigEndian, exif.base)),
                              start + kType1Directory - exif.base);
  if (note.head.size() < kType3Header + tiff::kHeaderSize) return {};
  const std::optional<tiff::Header> header =
      tiff::ReadHeader(Bytes(note.head.data() + kType3Header, note.head.size() - kType3Header));
  if (!header || header->bigTiff) return {};
  return ReadDirectoryFacts(
      tiff::Reader(note.source, note.Inside(header->bigEndian, start + kType3Header)),
      header->firstDirectory);
}

}  // namespace vxa::makernote
