// BPG (Better Portable Graphics): "BPG\xFB", a byte of pixel format, alpha flag and bit depth, a
// byte of colour space and flags (extension data, second alpha flag, limited range, animation),
// then the width and height as ue7 numbers (7 bits a byte, the high bit set on all but the last).
#include <optional>
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/ExifReader.h"

namespace vxa {

namespace {

constexpr std::string_view kMagic{"BPG\xFB", 4};
// The fixed bytes, the sizes (ue7 numbers of up to five bytes each) and the extensions' headers.
constexpr std::size_t kReadSize = 6 + 20;
// Extensions walked: EXIF, ICC, XMP, a thumbnail, animation control; a few at most.
constexpr int kMaxExtensions = 16;
constexpr std::uint32_t kExifExtension = 1;
// Largest EXIF extension read: what a JPEG's APP1 segment can hold.
constexpr std::uint32_t kMaxExifSize = 64u << 10;
constexpr int kMaxUe7Bytes = 5;  // a 32-bit number

std::optional<std::uint32_t> Ue7(ByteReader& reader) {
  std::uint64_t value = 0;
  for (int i = 0; i < kMaxUe7Bytes; ++i) {
    const std::uint8_t byte = reader.U8();
    if (reader.Failed()) return std::nullopt;
    value = value << 7 | (byte & 0x7F);
    if ((byte & 0x80) == 0)
      return value <= UINT32_MAX ? std::optional<std::uint32_t>(value) : std::nullopt;
  }
  return std::nullopt;
}

const char* ChromaOf(std::uint8_t format) {
  switch (format) {
    case 0:
      return "4:0:0";
    case 1:
    case 4:
      return "4:2:0";
    case 2:
    case 5:
      return "4:2:2";
    case 3:
      return "4:4:4";
    default:
      return nullptr;
  }
}

const char* ColourSpaceName(std::uint8_t code) {
  constexpr const char* kNames[] = {"YCbCr (BT.601)", "RGB", "YCgCo", "YCbCr (BT.709)",
                                    "YCbCr (BT.2020)"};
  return code < std::size(kNames) ? kNames[code] : nullptr;
}

// The extension data after the picture data's length: tag, length and data each, EXIF among
// them. libbpg writes a zero byte before the TIFF header; it is stepped over.
void ReadExtensions(Source& source, ByteReader& reader, ImageFields& image,
                    GeneralFields& general) {
  const std::optional<std::uint32_t> pictureLength = Ue7(reader);
  const std::optional<std::uint32_t> extensionsLength = Ue7(reader);
  if (!pictureLength || !extensionsLength) return;
  std::uint64_t offset = reader.Position();
  const std::uint64_t end = std::min<std::uint64_t>(offset + *extensionsLength, source.Size());
  for (int count = 0; count < kMaxExtensions && offset < end; ++count) {
    const std::vector<std::uint8_t> bytes = source.Read(offset, 10);
    ByteReader header(bytes);
    const std::optional<std::uint32_t> tag = Ue7(header);
    const std::optional<std::uint32_t> length = Ue7(header);
    if (!tag || !length) return;
    const std::uint64_t data = offset + header.Position();
    if (data + *length > end) return;
    if (*tag == kExifExtension) {
      const std::vector<std::uint8_t> start = source.Read(data, 1);
      const std::uint64_t skip = !start.empty() && start[0] == 0 ? 1 : 0;
      if (*length > skip)
        ReadExif(source, data + skip, std::min<std::uint64_t>(*length - skip, kMaxExifSize), image,
                 general);
    }
    offset = data + *length;
  }
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "BPG");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "BPG");
  ByteReader reader(source.Prefix(kReadSize));
  reader.Skip(4);
  const std::uint8_t first = reader.U8();
  const std::uint8_t second = reader.U8();
  const std::optional<std::uint32_t> width = Ue7(reader);
  const std::optional<std::uint32_t> height = Ue7(reader);
  if (!width || !height) return;
  const std::uint8_t format = first >> 5;
  const bool alpha = (first & 0x10) != 0 || (second & 0x04) != 0;
  image.Set("Width", std::to_string(*width));
  image.Set("Height", std::to_string(*height));
  image.Set("BitDepth", std::to_string((first & 0x0F) + 8));
  if (const char* chroma = ChromaOf(format)) {
    image.Set("ChromaSubsampling", chroma);
    const char* space = format == 0 ? "Y" : ColourSpaceName(second >> 4);
    if (space != nullptr) image.Set("ColorType", space);
  }
  image.Set("Alpha", alpha ? "Yes" : "No");
  image.Set("Animated", (second & 0x01) != 0 ? "Yes" : "No");
  if ((second & 0x02) != 0) image.Set("ColorRange", "Limited");
  image.Set("Compression", "HEVC");
  if ((second & 0x08) != 0) ReadExtensions(source, reader, image, report.General());
}

Match Recognise(Bytes head) { return HasAt(head, 0, kMagic) ? Match::Certain : Match::None; }

}  // namespace

extern const FormatParser kBpgFormat{
    .name = "BPG", .recognise = Recognise, .analyse = Analyse, .signatureSize = kMagic.size()};

}  // namespace vxa
