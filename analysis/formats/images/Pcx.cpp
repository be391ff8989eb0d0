// ZSoft PCX: a 128-byte header (manufacturer 10, version, encoding 1, bits per pixel per plane,
// the picture's window, resolution, a 16-colour palette, the number of planes).
#include <string>

#include "formats/FormatParser.h"
#include "metadata/ImageMetadata.h"

namespace vxa {

namespace {

constexpr std::size_t kHeaderSize = 128;

struct Header {
  std::uint8_t version = 0;
  std::uint8_t encoding = 0;
  std::uint8_t bitsPerPlane = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t xDpi = 0, yDpi = 0;
  std::uint8_t planes = 0;
};

bool ReadHeader(Bytes head, Header& header) {
  ByteReader reader(head);
  if (reader.U8() != 10) return false;
  header.version = reader.U8();
  header.encoding = reader.U8();
  header.bitsPerPlane = reader.U8();
  const std::uint16_t xMin = reader.U16LE(), yMin = reader.U16LE();
  const std::uint16_t xMax = reader.U16LE(), yMax = reader.U16LE();
  header.xDpi = reader.U16LE();
  header.yDpi = reader.U16LE();
  // Skips the 48-byte, 16-colour palette and the reserved byte, which leaves the reader on the
  // planes byte at offset 65.
  reader.Skip(48 + 1);  // palette, reserved
  header.planes = reader.U8();
  // A prefix shorter than the header makes the reader fail, so a truncated file is rejected here;
  // the window's corners must also be ordered.
  if (reader.Failed() || xMax < xMin || yMax < yMin) return false;
  const bool versionValid = header.version == 0 || (header.version >= 2 && header.version <= 5);
  const std::uint8_t bits = header.bitsPerPlane;
  const bool bitsValid = bits == 1 || bits == 2 || bits == 4 || bits == 8;
  if (!versionValid || header.encoding > 1 || !bitsValid || header.planes == 0 || header.planes > 4)
    return false;
  // The window is inclusive, so xMin 0 and xMax 639 give 640; widening to 32 bits lets a full 0 to
  // 65535 window give 65536.
  header.width = std::uint32_t{xMax} - xMin + 1;
  header.height = std::uint32_t{yMax} - yMin + 1;
  return true;
}

// Three or four planes of 8 bits are direct colour; one 1-bit plane is black and white; any other
// mix is reported as a palette image.
const char* ColorTypeOf(const Header& header) {
  if (header.planes >= 3 && header.bitsPerPlane == 8) return header.planes == 4 ? "RGBA" : "RGB";
  if (header.planes == 1 && header.bitsPerPlane == 1) return "Black and white";
  return "Palette";
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "PCX");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "PCX");
  Header header;
  if (!ReadHeader(source.Prefix(kHeaderSize), header)) return;
  image.Set("Width", std::to_string(header.width));
  image.Set("Height", std::to_string(header.height));
  // The depth is per pixel across all planes, e.g. 8 bits times 3 planes gives 24.
  image.Set("BitDepth", std::to_string(header.bitsPerPlane * header.planes));
  image.Set("ColorType", ColorTypeOf(header));
  image.Set("Compression", header.encoding == 1 ? "RLE" : "None");
  SetResolution(image, header.xDpi, header.yDpi);
}

// One byte of signature: the rest of the header's fields confirm it.
Match Recognise(Bytes head) {
  // The manufacturer byte alone is weak, so only a header that passes every range check in
  // ReadHeader counts as a match.
  Header header;
  return ReadHeader(head, header) ? Match::Structural : Match::None;
}

}  // namespace

extern const FormatParser kPcxFormat{.name = "PCX",
                                     .recognise = Recognise,
                                     .analyse = Analyse,
                                     .signatureSize = kHeaderSize,
                                     .strongest = Match::Structural};

}  // namespace vxa
