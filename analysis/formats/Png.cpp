// PNG (and animated PNG): the IHDR header, then the chunks before the image data for
// transparency (tRNS) and animation (acTL).
#include <string>

#include "FormatParser.h"
#include "Signature.h"

namespace vxa {

namespace {

constexpr std::size_t kSignatureSize = 8;
constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kChunkCrcSize = 4;
constexpr std::size_t kIhdrSize = 13;
// PNG limits chunk lengths and dimensions to 2^31 - 1.
constexpr std::uint32_t kMaxPngValue = 0x7FFFFFFF;
// Ancillary chunks before the image data are few; this bounds the walk over a hostile file.
constexpr int kMaxChunks = 4096;

bool Recognise(Bytes head) { return HasAt(head, 0, "\x89PNG\r\n\x1a\n"); }

const char* ColorTypeName(std::uint8_t colorType) {
  switch (colorType) {
    case 0:
      return "Greyscale";
    case 2:
      return "RGB";
    case 3:
      return "Palette";
    case 4:
      return "Greyscale with alpha";
    case 6:
      return "RGBA";
    default:
      return nullptr;
  }
}

bool ValidBitDepth(std::uint8_t colorType, std::uint8_t bitDepth) {
  switch (colorType) {
    case 0:
      return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    case 3:
      return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    case 2:
    case 4:
    case 6:
      return bitDepth == 8 || bitDepth == 16;
    default:
      return false;
  }
}

struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bitDepth = 0;
  std::uint8_t colorType = 0;
  std::uint8_t compression = 0;
  std::uint8_t interlace = 0;
};

// The IHDR chunk, which must come first; false when it is missing or malformed.
bool ReadHeader(Bytes head, Header& header) {
  ByteReader reader(head);
  reader.Skip(kSignatureSize);
  const std::uint32_t length = reader.U32BE();
  if (reader.Text(4) != "IHDR" || length != kIhdrSize) return false;
  Header read;
  read.width = reader.U32BE();
  read.height = reader.U32BE();
  read.bitDepth = reader.U8();
  read.colorType = reader.U8();
  read.compression = reader.U8();
  reader.U8();  // filter method
  read.interlace = reader.U8();
  if (reader.Failed() || read.width == 0 || read.height == 0 || read.width > kMaxPngValue ||
      read.height > kMaxPngValue || !ValidBitDepth(read.colorType, read.bitDepth))
    return false;
  header = read;
  return true;
}

struct Extras {
  bool transparency = false;  // a tRNS chunk
  std::uint32_t frames = 0;   // from acTL; 0 when the file is not animated
};

// Walks the chunks after IHDR up to the first image data, where the chunks of interest end.
Extras ReadChunksBeforeImageData(Source& source) {
  Extras extras;
  std::uint64_t offset = kSignatureSize + kChunkHeaderSize + kIhdrSize + kChunkCrcSize;
  for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
    const std::vector<std::uint8_t> bytes = source.Read(offset, kChunkHeaderSize + 4);
    ByteReader reader(bytes);
    const std::uint32_t length = reader.U32BE();
    const std::string_view type = reader.Text(4);
    if (reader.Failed() || length > kMaxPngValue) break;
    if (type == "IDAT" || type == "IEND") break;
    if (type == "tRNS") extras.transparency = true;
    // The frame count of an animation; a count of 0 is invalid and ignored.
    if (type == "acTL" && length >= 8) extras.frames = reader.U32BE();
    offset += kChunkHeaderSize + std::uint64_t{length} + kChunkCrcSize;
    if (offset >= source.Size()) break;
  }
  return extras;
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "PNG");
  StreamFields& image = report.Add(Kind::Image);
  image.Set("Format", "PNG");

  Header header;
  if (!ReadHeader(source.Head(), header)) return;
  image.Set("Width", std::to_string(header.width));
  image.Set("Height", std::to_string(header.height));
  image.Set("BitDepth", std::to_string(header.bitDepth));
  image.Set("ColorType", ColorTypeName(header.colorType));
  if (header.compression == 0) image.Set("Compression", "Deflate");
  if (header.interlace <= 1)
    image.Set("Interlacement", header.interlace == 1 ? "Interlaced" : "Progressive");

  const Extras extras = ReadChunksBeforeImageData(source);
  const bool alphaChannel = header.colorType == 4 || header.colorType == 6;
  image.Set("Alpha", alphaChannel || extras.transparency ? "Yes" : "No");
  image.Set("Animated", extras.frames > 1 ? "Yes" : "No");
  image.Set("FrameCount", std::to_string(extras.frames > 0 ? extras.frames : 1));
}

}  // namespace

extern const FormatParser kPngFormat{"PNG", Recognise, Analyse};

}  // namespace vxa
