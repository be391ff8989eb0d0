// Apple QuickDraw PICT: a 512-byte preamble that applications leave free (files taken off a Mac
// without it exist too), the picture's size field and frame (top, left, bottom, right), then the
// version opcode: 0x1101 for version 1, 0x0011 0x02FF for version 2, whose extended header (opcode
// 0x0C00) may give the resolution.
#include <optional>
#include <string>

#include "formats/FormatParser.h"
#include "metadata/ImageMetadata.h"

namespace vxa {

namespace {

constexpr std::size_t kPreambleSize = 512;
// The size field, the frame, the version opcodes and a version 2 extended header.
constexpr std::size_t kHeaderSize = 2 + 8 + 4 + 2 + 24;

struct Header {
  int version = 0;
  bool extendedHeader = false;  // version 2's header opcode follows the version
  std::int32_t width = 0, height = 0;
  double xDpi = 0, yDpi = 0;
};

std::optional<Header> ReadHeader(Bytes bytes) {
  ByteReader reader(bytes);
  reader.Skip(2);  // the picture's size (of no use past 32 KiB)
  const auto top = static_cast<std::int16_t>(reader.U16BE());
  const auto left = static_cast<std::int16_t>(reader.U16BE());
  const auto bottom = static_cast<std::int16_t>(reader.U16BE());
  const auto right = static_cast<std::int16_t>(reader.U16BE());
  const std::uint16_t opcode = reader.U16BE();
  if (reader.Failed() || bottom <= top || right <= left) return std::nullopt;
  Header header;
  header.width = right - left;
  header.height = bottom - top;
  if (opcode == 0x1101) {
    header.version = 1;
    return header;
  }
  if (opcode != 0x0011 || reader.U16BE() != 0x02FF || reader.Failed()) return std::nullopt;
  header.version = 2;
  if (reader.U16BE() == 0x0C00) {
    header.extendedHeader = true;
    const auto headerVersion = static_cast<std::int16_t>(reader.U16BE());
    reader.U16BE();  // reserved
    const double x = reader.U32BE() / 65536.0;
    const double y = reader.U32BE() / 65536.0;
    if (!reader.Failed() && headerVersion == -2) {
      header.xDpi = x;
      header.yDpi = y;
    }
  }
  return header;
}

// The header after the preamble, or at the start of a file that lacks it.
std::optional<Header> FindHeader(Bytes head) {
  if (head.size() > kPreambleSize)
    if (std::optional<Header> header = ReadHeader(head.subspan(kPreambleSize))) return header;
  return ReadHeader(head);
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "PICT");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "PICT");
  const std::optional<Header> header = FindHeader(source.Prefix(kPreambleSize + kHeaderSize));
  if (!header) return;
  report.General().Set("FormatVersion", std::to_string(header->version));
  image.Set("Width", std::to_string(header->width));
  image.Set("Height", std::to_string(header->height));
  SetResolution(image, header->xDpi, header->yDpi);
}

// No magic number: a frame and a version opcode where they belong, which other data may hold;
// version 2's header opcode right after its version confirms them.
Match Recognise(Bytes head) {
  const std::optional<Header> header = FindHeader(head);
  if (!header) return Match::None;
  return header->extendedHeader ? Match::Structural : Match::Weak;
}

}  // namespace

extern const FormatParser kPictFormat{.name = "PICT",
                                      .recognise = Recognise,
                                      .analyse = Analyse,
                                      .signatureSize = kPreambleSize + kHeaderSize,
                                      .strongest = Match::Structural};

}  // namespace vxa
