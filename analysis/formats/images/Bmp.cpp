// BMP: the file header, then the bitmap header in any of its sizes (OS/2 core header of 12
// bytes, BITMAPINFOHEADER of 40 and its longer successors V2..V5, OS/2 2.x of 16 to 64).
#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kOs2ShortHeaderSize = 16;  // OS/2 2.x header cut after the bit count
constexpr std::uint32_t kInfoHeaderSize = 40;
// Offset of the alpha mask in V3 and later headers (after the red, green and blue masks).
constexpr std::size_t kAlphaMaskOffset = 52;
// The largest bitmap header (V5) is 124 bytes; anything longer is not a bitmap header.
constexpr std::uint32_t kMaxHeaderSize = 124;

// "BM" is two bytes only: the header after it confirms them.
Match Recognise(Bytes head) {
  return HasAt(head, 0, "BM") && head.size() >= 18 ? Match::Structural : Match::None;
}

const char* CompressionName(std::uint32_t compression) {
  switch (compression) {
    case 0:
      return "RGB";
    case 1:
      return "RLE8";
    case 2:
      return "RLE4";
    case 3:
      return "Bitfields";
    case 4:
      return "JPEG";
    case 5:
      return "PNG";
    case 6:
      return "Bitfields";  // with alpha
    default:
      return nullptr;
  }
}

bool ValidBitCount(std::uint16_t bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 ||
         bits == 32 || bits == 0;  // 0: the depth is the embedded JPEG's or PNG's
}

struct Header {
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: rows stored top-down
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
  bool alphaMask = false;
};

bool ReadHeader(Bytes head, Header& header) {
  ByteReader reader(head);
  reader.Skip(kFileHeaderSize);
  const std::uint32_t size = reader.U32LE();
  if (reader.Failed() || size > kMaxHeaderSize) return false;
  Header read;
  if (size == kCoreHeaderSize) {
    read.width = reader.U16LE();
    read.height = reader.U16LE();
    reader.U16LE();  // planes
    read.bitCount = reader.U16LE();
  } else if (size >= kOs2ShortHeaderSize) {
    read.width = static_cast<std::int32_t>(reader.U32LE());
    read.height = static_cast<std::int32_t>(reader.U32LE());
    reader.U16LE();  // planes
    read.bitCount = reader.U16LE();
    if (size >= kInfoHeaderSize) read.compression = reader.U32LE();
    if (size > kAlphaMaskOffset) {
      ByteReader masks(head.subspan(std::min(head.size(), kFileHeaderSize)));
      masks.Skip(kAlphaMaskOffset);
      read.alphaMask = masks.U32LE() != 0 && !masks.Failed();
    }
  } else {
    return false;
  }
  if (reader.Failed() || read.width <= 0 || read.height == 0 || !ValidBitCount(read.bitCount))
    return false;
  header = read;
  return true;
}

const char* ColorTypeName(const Header& header) {
  if (header.bitCount == 0) return nullptr;
  if (header.bitCount <= 8) return "Palette";
  const bool alpha = header.alphaMask || header.compression == 6;
  return header.bitCount == 32 && alpha ? "RGBA" : "RGB";
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "BMP");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "BMP");

  Header header;
  if (!ReadHeader(source.Prefix(kFileHeaderSize + kMaxHeaderSize), header)) return;
  image.Set("Width", std::to_string(header.width));
  image.Set("Height", std::to_string(std::llabs(header.height)));
  if (header.bitCount != 0) image.Set("BitDepth", std::to_string(header.bitCount));
  if (const char* compression = CompressionName(header.compression))
    image.Set("Compression", compression);
  if (const char* colorType = ColorTypeName(header)) {
    image.Set("ColorType", colorType);
    image.Set("Alpha", std::string_view(colorType) == "RGBA" ? "Yes" : "No");
  }
}

}  // namespace

extern const FormatParser kBmpFormat{.name = "BMP",
                                     .recognise = Recognise,
                                     .analyse = Analyse,
                                     .signatureSize = 18,
                                     .strongest = Match::Structural};

}  // namespace vxa
