// PGF (Progressive Graphics File): "PGF", the version, the header's size, then the header: width,
// height, wavelet levels, quality (0: lossless), bits per pixel, channels and the colour mode,
// numbered as Photoshop numbers them.
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

constexpr std::size_t kReadSize = 8 + 14;
// Sides of a PGF image: 32-bit fields; this bounds a nonsensical one.
constexpr std::uint32_t kMaxSide = 1u << 24;

const char* ModeName(std::uint8_t mode) {
  switch (mode) {
    case 0:
      return "Bitmap";
    case 1:
      return "Greyscale";
    case 2:
      return "Palette";
    case 3:
      return "RGB";
    case 4:
      return "CMYK";
    case 7:
      return "Multichannel";
    case 8:
      return "Duotone";
    case 9:
      return "Lab";
    default:
      return nullptr;
  }
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "PGF");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "PGF");
  ByteReader reader(source.Prefix(kReadSize));
  reader.Skip(3);
  const std::uint8_t version = reader.U8();
  reader.Skip(4);  // the header's size
  const std::uint32_t width = reader.U32LE();
  const std::uint32_t height = reader.U32LE();
  const std::uint8_t levels = reader.U8();
  const std::uint8_t quality = reader.U8();
  const std::uint8_t bitsPerPixel = reader.U8();
  const std::uint8_t channels = reader.U8();
  const std::uint8_t mode = reader.U8();
  if (reader.Failed()) return;
  if (version >= '0' && version <= '9')
    report.General().Set("FormatVersion", std::string(1, static_cast<char>(version)));
  if (width != 0 && width <= kMaxSide && height != 0 && height <= kMaxSide) {
    image.Set("Width", std::to_string(width));
    image.Set("Height", std::to_string(height));
  }
  if (channels != 0) {
    image.Set("Components", std::to_string(channels));
    if (bitsPerPixel % channels == 0 && bitsPerPixel != 0)
      image.Set("BitDepth", std::to_string(bitsPerPixel / channels));
  }
  if (const char* name = ModeName(mode)) image.Set("ColorType", name);
  image.Set("DecompositionLevels", std::to_string(levels));
  image.Set("CompressionMode", quality == 0 ? "Lossless" : "Lossy");
}

Match Recognise(Bytes head) {
  return HasAt(head, 0, "PGF") && head.size() >= 4 ? Match::Certain : Match::None;
}

}  // namespace

extern const FormatParser kPgfFormat{
    .name = "PGF", .recognise = Recognise, .analyse = Analyse, .signatureSize = 4};

}  // namespace vxa
