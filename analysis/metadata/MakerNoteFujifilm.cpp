// Fujifilm's note: "FUJIFILM", then the little-endian offset of its directory from the note's
// start; always little-endian, its offsets counting from the note's start.
#include "core/ByteReader.h"
#include "metadata/MakerNoteReading.h"

namespace vxa::makernote {

namespace {

enum FujifilmTag : std::uint16_t {
  kInternalSerial = 0x0010,
  kShortestFocal = 0x1404,
  kLongestFocal = 0x1405,
  kFNumberAtShortest = 0x1406,
  kFNumberAtLongest = 0x1407,
};
constexpr std::size_t kOffsetAt = 8;

}  // namespace

Facts ReadFujifilm(const Note& note) {
  if (note.head.size() < kOffsetAt + 4) return {};
  ByteReader head{Bytes(note.head)};
  head.Skip(kOffsetAt);
  const std::uint64_t offset = head.U32LE();
  const tiff::Reader reader(note.source, note.Inside(false, note.place.start));
  const std::optional<tiff::Directory> directory = reader.ReadDirectory(offset);
  if (!directory) return {};
  Facts facts;
  facts.serialNumber = TextOf(reader, *directory, kInternalSerial);
  facts.lensRange = {PositiveNumberOf(reader, *directory, kShortestFocal),
                     PositiveNumberOf(reader, *directory, kLongestFocal),
                     PositiveNumberOf(reader, *directory, kFNumberAtShortest),
                     PositiveNumberOf(reader, *directory, kFNumberAtLongest)};
  return facts;
}

}  // namespace vxa::makernote
