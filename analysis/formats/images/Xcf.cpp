// GIMP XCF: "gimp xcf " and the version ("file" for 0, "v001" on), the canvas's width, height and
// base type, from version 4 its precision; then the image's properties (compression,
// resolution...) up to PROP_END, and the list of layer offsets up to a zero one. The image's
// parasites (PROP_PARASITES) keep the metadata of the photo opened: "exif-data" its EXIF block,
// "gimp-metadata" (GIMP 2.4 to 2.8) an XMP packet after "GIMP_XMP_1".
#include <cstring>
#include <optional>
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/ExifReader.h"
#include "metadata/ImageMetadata.h"
#include "metadata/PhotoTags.h"
#include "metadata/Xmp.h"

namespace vxa {

namespace {

constexpr std::size_t kSignatureSize = 9;
constexpr std::size_t kVersionSize = 5;  // "file" or "vNNN", and a NUL
// Properties of the image: a dozen in practice; this bounds a list of empty ones.
constexpr int kMaxProperties = 1024;
// Layers counted: GIMP keeps no limit; real images have some hundreds at most.
constexpr int kMaxLayers = 100000;
// A property's payload read: compression and resolution take a few bytes; others are skipped.
constexpr std::uint32_t kPropertyEnd = 0, kPropertyCompression = 17, kPropertyResolution = 19,
                        kPropertyParasites = 21;
// Parasites read: an EXIF block (64 KiB as in JPEG), an XMP packet, GIMP's own small ones.
constexpr std::size_t kMaxParasitesSize = (64u << 10) + kMaxXmpPacketSize + (64u << 10);
constexpr std::string_view kXmpParasitePrefix = "GIMP_XMP_1";
// GIMP's limit on a side.
constexpr std::uint32_t kMaxSide = 524288;

std::optional<int> VersionOf(std::string_view text) {
  if (text == std::string_view("file\0", 5)) return 0;
  if (text.size() != 5 || text[0] != 'v' || text[4] != '\0') return std::nullopt;
  int version = 0;
  for (std::size_t i = 1; i < 4; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    version = version * 10 + (text[i] - '0');
  }
  return version;
}

const char* BaseTypeName(std::uint32_t type) {
  switch (type) {
    case 0:
      return "RGB";
    case 1:
      return "Greyscale";
    case 2:
      return "Palette";
    default:
      return nullptr;
  }
}

// The bits per sample of a precision code: versions 4 to 6 numbered 0 to 4 (8-bit gamma, 16-,
// 32-bit linear, half, float); 7 and later give 100 to 750 (the depth by the hundreds, gamma
// and linear alike).
int PrecisionBits(int version, std::uint32_t precision) {
  if (version < 7) {
    constexpr int kOld[] = {8, 16, 32, 16, 32};
    return precision < std::size(kOld) ? kOld[precision] : 0;
  }
  switch (precision / 100) {
    case 1:
      return 8;
    case 2:
      return 16;
    case 3:
      return 32;
    case 5:
      return 16;  // half float
    case 6:
      return 32;  // float
    case 7:
      return 64;  // double
    default:
      return 0;
  }
}

const char* CompressionName(std::uint8_t code) {
  constexpr const char* kNames[] = {"None", "RLE", "zlib", "Fractal"};
  return code < std::size(kNames) ? kNames[code] : nullptr;
}

// The EXIF and XMP parasites of the image's PROP_PARASITES payload: each a name (its length
// with the NUL, the text), flags and the data's size and bytes. A parasite cut by the end of the
// payload gives what lies inside it.
void ReadParasites(Bytes payload, PhotoMetadata& photo, ImageFields& image,
                   GeneralFields& general) {
  ByteReader reader(payload);
  while (reader.Has(4)) {
    const std::uint32_t nameLength = reader.U32BE();
    std::string name(reader.Text(std::min<std::size_t>(nameLength, reader.Remaining())));
    if (!name.empty() && name.back() == '\0') name.pop_back();
    reader.Skip(4);  // flags
    const std::uint32_t size = reader.U32BE();
    if (reader.Failed()) return;
    const Bytes data = reader.Take(std::min<std::size_t>(size, reader.Remaining()));
    if (name == "exif-data") {
      ReadExif(data, image, general);
    } else if (name == "gimp-metadata" && HasAt(data, 0, kXmpParasitePrefix)) {
      photo.AddXmp(data.subspan(kXmpParasitePrefix.size()));
    }
  }
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "XCF");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "XCF");
  ByteReader reader(source.Head());
  reader.Skip(kSignatureSize);
  const std::optional<int> version = VersionOf(reader.Text(kVersionSize));
  const std::uint32_t width = reader.U32BE();
  const std::uint32_t height = reader.U32BE();
  const std::uint32_t baseType = reader.U32BE();
  if (!version || reader.Failed()) return;
  report.General().Set("FormatVersion", std::to_string(*version));
  if (width != 0 && width <= kMaxSide && height != 0 && height <= kMaxSide) {
    image.Set("Width", std::to_string(width));
    image.Set("Height", std::to_string(height));
  }
  if (const char* name = BaseTypeName(baseType)) image.Set("ColorType", name);
  const int bits = *version >= 4 ? PrecisionBits(*version, reader.U32BE()) : 8;
  if (reader.Failed()) return;
  if (bits != 0) image.Set("BitDepth", std::to_string(bits));

  // The properties lie in the head but for a large colour map or parasites; past it the walk
  // goes on in the file.
  std::uint64_t offset = reader.Position();
  bool ended = false;
  PhotoMetadata photo;
  for (int i = 0; i < kMaxProperties && offset + 8 <= source.Size(); ++i) {
    const std::vector<std::uint8_t> bytes = source.Read(offset, 16);
    ByteReader property(bytes);
    const std::uint32_t type = property.U32BE();
    const std::uint32_t length = property.U32BE();
    if (property.Failed()) break;
    if (type == kPropertyEnd) {
      ended = true;
      offset += 8;
      break;
    }
    if (type == kPropertyCompression) {
      if (const char* name = CompressionName(property.U8()); name && !property.Failed())
        image.Set("Compression", name);
    } else if (type == kPropertyResolution) {
      // Two floats, pixels per inch.
      const std::uint32_t x = property.U32BE(), y = property.U32BE();
      float xDpi = 0, yDpi = 0;
      std::memcpy(&xDpi, &x, 4);
      std::memcpy(&yDpi, &y, 4);
      if (!property.Failed()) SetResolution(image, xDpi, yDpi);
    } else if (type == kPropertyParasites) {
      const std::vector<std::uint8_t> parasites =
          source.Read(offset + 8, std::min<std::size_t>(length, kMaxParasitesSize));
      ReadParasites(parasites, photo, image, report.General());
    }
    offset += 8 + std::uint64_t{length};
  }
  photo.Report(image, report.General());
  if (!ended) return;
  // Layer offsets: 32-bit, 64-bit from version 11.
  const std::size_t pointerSize = *version >= 11 ? 8 : 4;
  int layers = 0;
  constexpr std::size_t kChunk = 4u << 10;
  std::vector<std::uint8_t> window;
  while (layers < kMaxLayers) {
    window = source.Read(offset, kChunk);
    ByteReader pointers(window);
    bool done = window.size() < pointerSize;
    while (!done && pointers.Has(pointerSize)) {
      if (pointers.UBE(pointerSize) == 0 || ++layers == kMaxLayers) done = true;
    }
    if (done || window.size() < kChunk) break;
    offset += kChunk;
  }
  image.Set("LayerCount", std::to_string(layers));
}

Match Recognise(Bytes head) { return HasAt(head, 0, "gimp xcf ") ? Match::Certain : Match::None; }

}  // namespace

extern const FormatParser kXcfFormat{
    .name = "XCF", .recognise = Recognise, .analyse = Analyse, .signatureSize = kSignatureSize};

}  // namespace vxa
