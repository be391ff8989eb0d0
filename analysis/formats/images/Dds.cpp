// DirectDraw Surface (DDS): "DDS " and a 124-byte header (flags, height, width, depth, mipmap
// count, the pixel format with its FourCC or bit masks), then for FourCC "DX10" a further header
// naming the DXGI format.
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

constexpr std::size_t kHeaderSize = 4 + 124;
constexpr std::size_t kDx10HeaderSize = 20;
constexpr std::uint32_t kHeaderLength = 124;
// Pixel format flags.
constexpr std::uint32_t kAlphaPixels = 0x1, kFourCc = 0x4, kRgb = 0x40, kLuminance = 0x20000;
// Header flags and capabilities: depth is given; the surface is a volume or a cube map.
constexpr std::uint32_t kDepthFlag = 0x800000;
// DDS limits its sides to what Direct3D allows (16384); this bounds a nonsensical field.
constexpr std::uint32_t kMaxSide = 1u << 20;

// The block compressions of the FourCC codes, and the DXGI formats of the DX10 header.
const char* FourCcCompression(std::string_view code) {
  if (code == "DXT1") return "DXT1";
  if (code == "DXT2" || code == "DXT3") return "DXT3";
  if (code == "DXT4" || code == "DXT5") return "DXT5";
  if (code == "ATI1" || code == "BC4U" || code == "BC4S") return "BC4";
  if (code == "ATI2" || code == "BC5U" || code == "BC5S") return "BC5";
  return nullptr;
}

const char* DxgiCompression(std::uint32_t format) {
  if (format >= 70 && format <= 72) return "BC1";
  if (format >= 73 && format <= 75) return "BC2";
  if (format >= 76 && format <= 78) return "BC3";
  if (format >= 79 && format <= 81) return "BC4";
  if (format >= 82 && format <= 84) return "BC5";
  if (format >= 94 && format <= 96) return "BC6H";
  if (format >= 97 && format <= 99) return "BC7";
  return nullptr;
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "DDS");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "DDS");
  ByteReader reader(source.Prefix(kHeaderSize + kDx10HeaderSize));
  reader.Skip(4);
  const std::uint32_t length = reader.U32LE();
  const std::uint32_t flags = reader.U32LE();
  const std::uint32_t height = reader.U32LE();
  const std::uint32_t width = reader.U32LE();
  reader.U32LE();  // pitch or linear size
  const std::uint32_t depth = reader.U32LE();
  const std::uint32_t mipmaps = reader.U32LE();
  reader.Skip(44);  // reserved
  reader.U32LE();   // pixel format's size
  const std::uint32_t formatFlags = reader.U32LE();
  const std::string_view fourCc = reader.Text(4);
  const std::uint32_t bitCount = reader.U32LE();
  if (reader.Failed() || length != kHeaderLength) return;
  if (width != 0 && width <= kMaxSide && height != 0 && height <= kMaxSide) {
    image.Set("Width", std::to_string(width));
    image.Set("Height", std::to_string(height));
  }
  if ((flags & kDepthFlag) != 0 && depth > 1) image.Set("FormatProfile", "Volume");
  if (mipmaps > 1) image.Set("FrameCount", std::to_string(mipmaps));
  if (formatFlags & kFourCc) {
    const char* compression = FourCcCompression(fourCc);
    if (fourCc == "DX10") {
      reader.Skip(20);  // the rest of the pixel format and the capabilities
      reader.Skip(4);   // reserved
      const std::uint32_t dxgi = reader.U32LE();
      if (!reader.Failed()) compression = DxgiCompression(dxgi);
    }
    if (compression != nullptr) {
      image.Set("Compression", compression);
      image.Set("CompressionMode", "Lossy");
    }
  } else if (formatFlags & (kRgb | kLuminance)) {
    const bool alpha = (formatFlags & kAlphaPixels) != 0;
    if (bitCount != 0 && bitCount <= 128) image.Set("BitDepth", std::to_string(bitCount));
    image.Set("ColorType", formatFlags & kRgb ? (alpha ? "RGBA" : "RGB") : (alpha ? "YA" : "Y"));
    image.Set("Compression", "None");
  }
  if (formatFlags & (kFourCc | kRgb | kLuminance))
    image.Set("Alpha",
              formatFlags & kAlphaPixels || fourCc == "DXT5" || fourCc == "DXT3" ? "Yes" : "No");
}

Match Recognise(Bytes head) { return HasAt(head, 0, "DDS |") ? Match::Certain : Match::None; }

}  // namespace

extern const FormatParser kDdsFormat{
    .name = "DDS", .recognise = Recognise, .analyse = Analyse, .signatureSize = 5};

}  // namespace vxa
