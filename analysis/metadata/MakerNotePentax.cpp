// Pentax's notes: "AOC\0" and a byte order, a directory at 6, offsets from the EXIF block's TIFF
// header; "PENTAX \0" and a byte order, a directory at 10, offsets from the note's start.
#include <string>

#include "metadata/MakerNoteReading.h"

namespace vxa::makernote {

namespace {

enum PentaxTag : std::uint16_t {
  kDate = 0x0006,  // year (2 bytes), month, day
  kTime = 0x0007,  // hour, minute, second
  kShutterCount = 0x005D,
  kSerialNumber = 0x0229,
};
constexpr std::size_t kDateBytes = 4, kTimeBytes = 3, kCountBytes = 4;

// The bytes of `tag` when it holds exactly `size` of them.
std::vector<std::uint8_t> BytesOf(const tiff::Reader& reader, const tiff::Directory& directory,
                                  std::uint16_t tag, std::size_t size) {
  const tiff::Entry* entry = directory.Find(tag);
  if (!entry || tiff::DataSize(*entry) != size) return {};
  std::vector<std::uint8_t> bytes = reader.Values(*entry, size);
  return bytes.size() == size ? bytes : std::vector<std::uint8_t>();
}

// The shutter count is stored enciphered with the picture's date and time: the stored number
// XOR the date's four bytes XOR the complement of the time's three (as a number's top bytes).
std::string ShutterCount(const tiff::Reader& reader, const tiff::Directory& directory) {
  const std::vector<std::uint8_t> count = BytesOf(reader, directory, kShutterCount, kCountBytes);
  const std::vector<std::uint8_t> date = BytesOf(reader, directory, kDate, kDateBytes);
  const std::vector<std::uint8_t> time = BytesOf(reader, directory, kTime, kTimeBytes);
  if (count.empty() || date.empty() || time.empty()) return {};
  std::uint32_t stored = 0, dateKey = 0, timeKey = 0;
  for (std::size_t i = 0; i < kCountBytes; ++i) {
    const std::size_t at = reader.BigEndian() ? i : kCountBytes - 1 - i;
    stored = stored << 8 | count[at];
    dateKey = dateKey << 8 | date[i];
    timeKey = timeKey << 8 | (i < kTimeBytes ? time[i] : 0);
  }
  return std::to_string(stored ^ dateKey ^ ~timeKey);
}

}  // namespace

Facts ReadPentax(const Note& note) {
  const tiff::Layout& exif = note.place.exif;
  const std::uint64_t start = note.place.start;
  const bool aoc = note.StartsWith(std::string_view("AOC\0", 4));
  // Some of AOC's notes give no byte order (two spaces or zeros): EXIF's then.
  const bool bigEndian = note.ByteOrderAt(aoc ? 4 : 8).value_or(exif.bigEndian);
  const tiff::Reader reader(note.source, note.Inside(bigEndian, aoc ? exif.base : start));
  const std::optional<tiff::Directory> directory =
      reader.ReadDirectory(aoc ? start + 6 - exif.base : 10);
  if (!directory) return {};
  Facts facts;
  facts.serialNumber = TextOf(reader, *directory, kSerialNumber);
  facts.shutterCount = ShutterCount(reader, *directory);
  return facts;
}

}  // namespace vxa::makernote
