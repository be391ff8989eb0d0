// Paint Shop Pro images (Jasc's published PSP file format): a 32-byte signature, the file's major
// and minor version, then blocks ("~BK\0", a block ID, lengths). The General Image Attributes block
// (ID 0) gives the size, resolution, compression, bit depth and layer count. (The EXIF that the
// Extended Data block may hold counts its offsets from its first directory, not from its TIFF
// header, so it is not read as EXIF.) Little-endian throughout.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/ImageMetadata.h"

namespace vxa {

namespace {

constexpr std::string_view kSignature("Paint Shop Pro Image File\n\x1a\0\0\0\0\0", 32);
constexpr std::size_t kFileHeaderSize = kSignature.size() + 4;  // and the version's two numbers
// Files hold a dozen or so main blocks (attributes, creator, colour, layers, composite images,
// extended data); this bounds a walk through a file of endless empty blocks.
constexpr int kMaxBlocks = 256;
// The General Image Attributes that are read: up to the layer count.
constexpr std::size_t kAttributesSize = 38;

constexpr std::uint16_t kImageAttributes = 0;  // the General Image Attributes block's ID

struct Block {
  std::uint16_t id = 0;
  std::uint64_t data = 0;    // where its data starts
  std::uint64_t length = 0;  // its data's length
};

// The block whose header starts at `offset`; version 3 and earlier (PSP 5) headers have an initial
// data length before the total one.
std::optional<Block> ReadBlock(Source& source, std::uint64_t offset, std::uint16_t major) {
  const std::size_t headerSize = major > 3 ? 10 : 14;
  const std::vector<std::uint8_t> bytes = source.Read(offset, headerSize);
  if (!HasAt(bytes, 0, std::string_view("~BK\0", 4))) return std::nullopt;
  ByteReader reader(bytes);
  reader.Skip(4);
  Block block;
  block.id = reader.U16LE();
  reader.Skip(headerSize - 10);
  block.length = reader.U32LE();
  block.data = offset + headerSize;
  if (reader.Failed()) return std::nullopt;
  return block;
}

const char* CompressionName(std::uint16_t code) {
  switch (code) {
    case 0:
      return "None";
    case 1:
      return "RLE";
    case 2:
      return "LZ77";
    case 3:
      return "JPEG";
    default:
      return nullptr;
  }
}

void ReadAttributes(Source& source, const Block& block, std::uint16_t major, ImageFields& image) {
  // From version 4 on the block's data starts with its own length.
  const std::uint64_t start = block.data + (major > 3 ? 4 : 0);
  const std::vector<std::uint8_t> bytes = source.Read(start, kAttributesSize);
  ByteReader reader(bytes);
  const std::uint32_t width = reader.U32LE();
  const std::uint32_t height = reader.U32LE();
  if (reader.Failed()) return;
  image.Set("Width", std::to_string(width));
  image.Set("Height", std::to_string(height));
  const std::uint64_t resolutionBits = reader.U64LE();
  const std::uint8_t unit = reader.U8();  // 0: none, 1: per inch, 2: per centimetre
  const std::uint16_t compression = reader.U16LE();
  const std::uint16_t bitDepth = reader.U16LE();  // bits per pixel: 1, 4, 8 or 24
  reader.Skip(2 + 4);                             // planes, colour count
  const std::uint8_t greyscale = reader.U8();
  if (reader.Failed()) return;
  double resolution = 0;
  std::memcpy(&resolution, &resolutionBits, sizeof resolution);
  if (unit == 1 || unit == 2) {
    const double dpi = unit == 2 ? resolution * 2.54 : resolution;
    if (dpi > 0 && dpi < 1e6) SetResolution(image, dpi, dpi);
  }
  if (const char* name = CompressionName(compression)) image.Set("Compression", name);
  if (bitDepth == 24) {
    image.Set("BitDepth", "8");
    image.Set("ColorType", "RGB");
    image.Set("Components", "3");
  } else if (bitDepth == 1 || bitDepth == 4 || bitDepth == 8) {
    image.Set("BitDepth", std::to_string(bitDepth));
    image.Set("ColorType", greyscale == 1 ? "Greyscale" : "Palette");
    image.Set("Components", "1");
  }
  reader.Skip(4 + 4);  // total image size, active layer
  const std::uint16_t layers = reader.U16LE();
  if (!reader.Failed()) image.Set("LayerCount", std::to_string(layers));
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "PSP");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "PSP");
  ByteReader header(source.Prefix(kFileHeaderSize));
  header.Skip(kSignature.size());
  const std::uint16_t major = header.U16LE();
  const std::uint16_t minor = header.U16LE();
  if (header.Failed()) return;
  report.General().Set("FormatVersion", std::to_string(major) + "." + std::to_string(minor));
  std::uint64_t at = kFileHeaderSize;
  for (int i = 0; i < kMaxBlocks && at < source.Size(); ++i) {
    const std::optional<Block> block = ReadBlock(source, at, major);
    if (!block) return;
    if (block->id == kImageAttributes) ReadAttributes(source, *block, major, image);
    at = block->data + block->length;
  }
}

Match Recognise(Bytes head) { return HasAt(head, 0, kSignature) ? Match::Certain : Match::None; }

}  // namespace

extern const FormatParser kPspFormat{
    .name = "PSP", .recognise = Recognise, .analyse = Analyse, .signatureSize = kSignature.size()};

}  // namespace vxa
