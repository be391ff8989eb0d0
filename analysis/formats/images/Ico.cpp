// Windows icons and cursors (ICO, CUR): a directory of images, each with its size, colours and
// where its data lies; the data is a PNG or a BMP's bitmap header without the file header
// (whose height counts the colour and the mask rows). Each image is an Image stream.
#include <algorithm>
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

constexpr std::size_t kDirectoryHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
// An icon file holds a few to some dozens of sizes; the directory's count field allows 65535.
constexpr std::uint16_t kMaxImages = 256;
// Of each image's data, the PNG signature and IHDR, or the bitmap header's first fields.
constexpr std::size_t kImageHeadSize = 24;

struct Entry {
  std::uint32_t width = 0;  // 0 in the directory: 256
  std::uint32_t height = 0;
  std::uint16_t bitCount = 0;
  std::uint32_t size = 0;
  std::uint32_t offset = 0;
};

bool ReadDirectoryHeader(Bytes head, std::uint16_t& type, std::uint16_t& count) {
  ByteReader reader(head);
  const std::uint16_t reserved = reader.U16LE();
  type = reader.U16LE();
  count = reader.U16LE();
  return !reader.Failed() && reserved == 0 && (type == 1 || type == 2) && count != 0;
}

void ReadImage(Source& source, const Entry& entry, ImageFields& image) {
  std::uint32_t width = entry.width, height = entry.height;
  std::uint16_t bitCount = entry.bitCount;
  const char* format = "BMP";
  const std::vector<std::uint8_t> data = source.Read(entry.offset, kImageHeadSize);
  ByteReader reader(data);
  if (HasAt(data, 0, "\x89PNG\r\n\x1a\n")) {
    format = "PNG";
    reader.Skip(16);  // signature, IHDR's length and type
    const std::uint32_t w = reader.U32BE(), h = reader.U32BE();
    if (!reader.Failed() && w != 0 && h != 0) {
      width = w;
      height = h;
      bitCount = 0;
    }
  } else {
    const std::uint32_t size = reader.U32LE();
    const auto w = static_cast<std::int32_t>(reader.U32LE());
    const auto h = static_cast<std::int32_t>(reader.U32LE());
    reader.U16LE();  // planes
    const std::uint16_t bits = reader.U16LE();
    if (!reader.Failed() && size >= 40 && w > 0 && h > 1) {
      width = static_cast<std::uint32_t>(w);
      height = static_cast<std::uint32_t>(h / 2);  // the colour rows and the mask's
      bitCount = bits;
    }
  }
  image.Set("Format", format);
  image.Set("Width", std::to_string(width));
  image.Set("Height", std::to_string(height));
  if (bitCount != 0) image.Set("BitDepth", std::to_string(bitCount));
}

void Analyse(Source& source, MediaReport& report) {
  std::uint16_t type = 0, count = 0;
  const bool valid = ReadDirectoryHeader(source.Prefix(kDirectoryHeaderSize), type, count);
  report.General().Set("Format", type == 2 ? "CUR" : "ICO");
  if (!valid) return;
  count = std::min(count, kMaxImages);
  const Bytes directory = source.Prefix(kDirectoryHeaderSize + count * kEntrySize);
  ByteReader reader(directory);
  reader.Skip(kDirectoryHeaderSize);
  for (std::uint16_t i = 0; i < count && reader.Has(kEntrySize); ++i) {
    Entry entry;
    entry.width = reader.U8();
    entry.height = reader.U8();
    reader.Skip(2);                                 // colours, reserved
    reader.U16LE();                                 // planes (a cursor's hot spot x)
    const std::uint16_t bitCount = reader.U16LE();  // a cursor's hot spot y
    entry.size = reader.U32LE();
    entry.offset = reader.U32LE();
    if (entry.width == 0) entry.width = 256;
    if (entry.height == 0) entry.height = 256;
    entry.bitCount = type == 1 ? bitCount : 0;
    ReadImage(source, entry, report.Add<Kind::Image>());
  }
}

// Four bytes, two of them a type, and a count: the first directory entry confirms them (its
// reserved byte is zero, its data lies past the directory).
Match Recognise(Bytes head) {
  std::uint16_t type = 0, count = 0;
  if (!ReadDirectoryHeader(head, type, count)) return Match::None;
  ByteReader reader(head);
  reader.Skip(kDirectoryHeaderSize + 3);
  const std::uint8_t reserved = reader.U8();
  const std::uint16_t planes = reader.U16LE();
  reader.Skip(2);
  const std::uint32_t size = reader.U32LE();
  const std::uint32_t offset = reader.U32LE();
  if (reader.Failed() || reserved != 0 || size == 0 ||
      offset < kDirectoryHeaderSize + count * kEntrySize || (type == 1 && planes > 1))
    return Match::None;
  return Match::Structural;
}

}  // namespace

extern const FormatParser kIcoFormat{.name = "ICO",
                                     .recognise = Recognise,
                                     .analyse = Analyse,
                                     .signatureSize = kDirectoryHeaderSize + kEntrySize,
                                     .strongest = Match::Structural};

}  // namespace vxa
