// Truevision TGA: an 18-byte header (ID length, colour map type, image type, colour map, origin,
// size, pixel depth, descriptor) and, in version 2 files, a footer ending "TRUEVISION-XFILE.".
// Without a magic number at the start the header's fields must all be valid.
#include <string>

#include "formats/FormatParser.h"

namespace vxa {

namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr std::size_t kFooterSize = 26;
constexpr std::string_view kFooterSignature{"TRUEVISION-XFILE.\0", 18};

struct Header {
  std::uint8_t colourMapType = 0;
  std::uint8_t imageType = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t depth = 0;
  std::uint8_t alphaBits = 0;
};

bool ReadHeader(Bytes head, Header& header) {
  ByteReader reader(head);
  reader.U8();  // ID length
  header.colourMapType = reader.U8();
  header.imageType = reader.U8();
  reader.Skip(2);  // first colour map entry
  const std::uint16_t mapLength = reader.U16LE();
  const std::uint8_t mapDepth = reader.U8();
  reader.Skip(4);  // origin
  header.width = reader.U16LE();
  header.height = reader.U16LE();
  header.depth = reader.U8();
  const std::uint8_t descriptor = reader.U8();
  if (reader.Failed()) return false;
  header.alphaBits = descriptor & 0x0F;
  const std::uint8_t base = header.imageType & ~8u;  // 9 to 11: the RLE forms of 1 to 3
  const bool mapped = base == 1;
  if (base < 1 || base > 3 || header.imageType > 11) return false;
  if (header.colourMapType > 1 || (mapped && header.colourMapType != 1)) return false;
  if (header.colourMapType == 1 &&
      (mapLength == 0 || (mapDepth != 15 && mapDepth != 16 && mapDepth != 24 && mapDepth != 32)))
    return false;
  if (header.colourMapType == 0 && (mapLength != 0 || mapDepth != 0)) return false;
  const std::uint8_t d = header.depth;
  const bool depthValid = base == 2 ? d == 15 || d == 16 || d == 24 || d == 32 : d == 8 || d == 16;
  return depthValid && header.width != 0 && header.height != 0 && (descriptor & 0xC0) == 0 &&
         header.alphaBits <= 8;
}

const char* ColorTypeOf(const Header& header) {
  switch (header.imageType & ~8u) {
    case 1:
      return "Palette";
    case 2:
      return header.alphaBits != 0 ? "RGBA" : "RGB";
    default:
      return "Greyscale";
  }
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "TGA");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "TGA");
  if (source.Size() >= kHeaderSize + kFooterSize) {
    const std::vector<std::uint8_t> footer = source.Read(source.Size() - kFooterSize, kFooterSize);
    const std::string_view text(reinterpret_cast<const char*>(footer.data()), footer.size());
    if (text.substr(8) == kFooterSignature) report.General().Set("FormatVersion", "2");
  }
  Header header;
  if (!ReadHeader(source.Prefix(kHeaderSize), header)) return;
  image.Set("Width", std::to_string(header.width));
  image.Set("Height", std::to_string(header.height));
  image.Set("BitDepth", std::to_string(header.depth));
  image.Set("ColorType", ColorTypeOf(header));
  image.Set("Alpha", header.alphaBits != 0 ? "Yes" : "No");
  image.Set("Compression", header.imageType >= 9 ? "RLE" : "None");
}

// No magic number: a header whose every field is valid and agrees with the others (the colour
// map's presence with the image type, the depth with the kind of pixels).
Match Recognise(Bytes head) {
  Header header;
  return ReadHeader(head, header) ? Match::Structural : Match::None;
}

}  // namespace

extern const FormatParser kTgaFormat{.name = "TGA",
                                     .recognise = Recognise,
                                     .analyse = Analyse,
                                     .signatureSize = kHeaderSize,
                                     .strongest = Match::Structural};

}  // namespace vxa
