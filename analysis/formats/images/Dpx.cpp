// DPX (SMPTE 268M): the file header's magic number, which also tells the byte order ("SDPX"
// big-endian, "XPDS" little-endian) and version, then the image header at byte 768: the number of
// image elements, the pixels per line and lines, and per element its descriptor (the components
// it holds), transfer, bit depth, packing and encoding.
#include <optional>
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

constexpr std::size_t kImageHeader = 768;
// The image header up to the first element's encoding.
constexpr std::size_t kReadSize = kImageHeader + 40;
// The standard allows eight image elements.
constexpr std::uint16_t kMaxElements = 8;
// Sides of a DPX image: film scans reach 8192; this bounds a nonsensical field.
constexpr std::uint32_t kMaxSide = 1u << 20;

struct Descriptor {
  const char* colorType;
  int components;
  bool alpha;
};

std::optional<Descriptor> DescriptorOf(std::uint8_t code) {
  switch (code) {
    case 1:
      return Descriptor{"R", 1, false};
    case 2:
      return Descriptor{"G", 1, false};
    case 3:
      return Descriptor{"B", 1, false};
    case 4:
      return Descriptor{"A", 1, true};
    case 6:
      return Descriptor{"Y", 1, false};
    case 50:
      return Descriptor{"RGB", 3, false};
    case 51:
      return Descriptor{"RGBA", 4, true};
    case 52:
      return Descriptor{"ABGR", 4, true};
    case 100:
      return Descriptor{"CbYCrY", 2, false};  // 4:2:2
    case 101:
      return Descriptor{"CbYACrYA", 3, true};
    case 102:
      return Descriptor{"CbYCr", 3, false};
    case 103:
      return Descriptor{"CbYCrA", 4, true};
    default:
      return std::nullopt;
  }
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "DPX");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "DPX");
  ByteReader reader(source.Prefix(kReadSize));
  const bool big = HasAt(reader.Rest(), 0, "SDPX");
  const auto u16 = [&] { return big ? reader.U16BE() : reader.U16LE(); };
  const auto u32 = [&] { return big ? reader.U32BE() : reader.U32LE(); };
  reader.Skip(8);
  const std::string_view version = reader.Text(8);
  if (!reader.Failed() && version.size() >= 4 && version[0] == 'V')
    report.General().Set("FormatVersion", std::string(version.substr(1, 3)));
  reader.Seek(kImageHeader);
  reader.Skip(2);  // orientation
  const std::uint16_t elements = u16();
  const std::uint32_t width = u32();
  const std::uint32_t height = u32();
  reader.Skip(20);  // sign, reference codes and values
  const std::uint8_t descriptor = reader.U8();
  reader.Skip(2);  // transfer, colorimetric
  const std::uint8_t bitDepth = reader.U8();
  reader.Skip(2);  // packing
  const std::uint16_t encoding = u16();
  if (reader.Failed() || elements == 0 || elements > kMaxElements) return;
  if (width != 0 && width <= kMaxSide && height != 0 && height <= kMaxSide) {
    image.Set("Width", std::to_string(width));
    image.Set("Height", std::to_string(height));
  }
  if (bitDepth == 1 || bitDepth == 8 || bitDepth == 10 || bitDepth == 12 || bitDepth == 16 ||
      bitDepth == 32 || bitDepth == 64)
    image.Set("BitDepth", std::to_string(bitDepth));
  if (const std::optional<Descriptor> described = DescriptorOf(descriptor)) {
    image.Set("ColorType", described->colorType);
    image.Set("Components", std::to_string(described->components));
    image.Set("Alpha", described->alpha ? "Yes" : "No");
  }
  if (encoding <= 1) image.Set("Compression", encoding == 1 ? "RLE" : "None");
}

Match Recognise(Bytes head) {
  return HasAt(head, 0, "SDPX") || HasAt(head, 0, "XPDS") ? Match::Certain : Match::None;
}

}  // namespace

extern const FormatParser kDpxFormat{
    .name = "DPX", .recognise = Recognise, .analyse = Analyse, .signatureSize = 4};

}  // namespace vxa
