// JPEG XR (HD Photo, ITU-T T.832): "II\xBC\x01", then a TIFF-like directory whose tags give the
// pixel format (a GUID whose last byte tells the format), width, height and resolution; the
// coded image follows at its offset. The same directory holds TIFF's camera tags and the EXIF
// and GPS pointers (read as an EXIF block's IFD0) and the XMP packet (tag 0x02BC).
#include <cstring>
#include <optional>
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/ExifReader.h"
#include "metadata/ImageMetadata.h"
#include "metadata/PhotoTags.h"

namespace vxa {

namespace {

constexpr std::string_view kSignature{"II\xBC\x01", 4};
// The first directory: a dozen entries; its count field allows 65535.
constexpr std::uint16_t kMaxEntries = 256;
constexpr std::size_t kEntrySize = 12;
constexpr std::uint16_t kPixelFormat = 0xBC01, kWidth = 0xBC80, kHeight = 0xBC81,
                        kWidthResolution = 0xBC82, kHeightResolution = 0xBC83, kXmp = 0x02BC;
constexpr std::uint16_t kTypeByte = 1, kTypeShort = 3, kTypeLong = 4, kTypeUndefined = 7,
                        kTypeFloat = 11;
// The pixel format GUIDs share their first fifteen bytes: 24C3DD6F-034E-FE4B-B185-3D77768DC9xx.
constexpr std::string_view kPixelFormatPrefix{
    "\x24\xC3\xDD\x6F\x03\x4E\xFE\x4B\xB1\x85\x3D\x77\x76\x8D\xC9", 15};

struct PixelFormat {
  const char* colorType;
  int bitDepth;
  bool alpha;
};

std::optional<PixelFormat> PixelFormatOf(std::uint8_t code) {
  switch (code) {
    case 0x05:
      return PixelFormat{"Black and white", 1, false};
    case 0x08:
      return PixelFormat{"Greyscale", 8, false};
    case 0x0B:
    case 0x13:
      return PixelFormat{"Greyscale", 16, false};
    case 0x3E:
    case 0x3F:
      return PixelFormat{"Greyscale", 16, false};  // fixed point, half float
    case 0x0C:
    case 0x0D:
    case 0x0E:
      return PixelFormat{"RGB", 8, false};
    case 0x0F:
    case 0x10:
      return PixelFormat{"RGBA", 8, true};
    case 0x15:
    case 0x12:
    case 0x3B:
      return PixelFormat{"RGB", 16, false};
    case 0x16:
    case 0x17:
    case 0x1D:
      return PixelFormat{"RGBA", 16, true};
    case 0x1B:
    case 0x18:
      return PixelFormat{"RGB", 32, false};
    case 0x19:
    case 0x1A:
    case 0x1E:
      return PixelFormat{"RGBA", 32, true};
    case 0x1C:
      return PixelFormat{"CMYK", 8, false};
    case 0x2C:
      return PixelFormat{"CMYK", 16, false};
    default:
      return std::nullopt;
  }
}

double FloatOf(std::uint32_t bits) {
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "JPEG XR");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "JPEG XR");
  ByteReader header(source.Prefix(8));
  header.Skip(4);
  const std::uint32_t directory = header.U32LE();
  if (header.Failed()) return;
  // The camera, time and place first; the container's own tags describe the coded image.
  ReadExifDirectories(source, false, directory, image, report.General());
  PhotoMetadata photo;
  const std::vector<std::uint8_t> countBytes = source.Read(directory, 2);
  const std::uint16_t count = std::min(ByteReader(countBytes).U16LE(), kMaxEntries);
  const std::vector<std::uint8_t> entries = source.Read(directory + 2, count * kEntrySize);
  ByteReader reader(entries);
  double xDpi = 0, yDpi = 0;
  for (std::uint16_t i = 0; i < count && reader.Has(kEntrySize); ++i) {
    const std::uint16_t tag = reader.U16LE();
    const std::uint16_t type = reader.U16LE();
    const std::uint32_t values = reader.U32LE();
    const std::uint32_t value = reader.U32LE();
    const std::uint32_t number = type == kTypeShort ? value & 0xFFFF : value;
    const bool integer = (type == kTypeShort || type == kTypeLong) && values == 1;
    if ((tag == kWidth || tag == kHeight) && integer && number != 0) {
      image.Set(tag == kWidth ? ImageField("Width") : ImageField("Height"), std::to_string(number));
    } else if (tag == kWidthResolution && type == kTypeFloat) {
      xDpi = FloatOf(value);
    } else if (tag == kHeightResolution && type == kTypeFloat) {
      yDpi = FloatOf(value);
    } else if (tag == kPixelFormat && values == 16) {
      const std::vector<std::uint8_t> guid = source.Read(value, 16);
      if (!HasAt(guid, 0, kPixelFormatPrefix) || guid.size() != 16) continue;
      if (const std::optional<PixelFormat> format = PixelFormatOf(guid[15])) {
        image.Set("ColorType", format->colorType);
        image.Set("BitDepth", std::to_string(format->bitDepth));
        image.Set("Alpha", format->alpha ? "Yes" : "No");
      }
    } else if (tag == kXmp && (type == kTypeByte || type == kTypeUndefined)) {
      // BYTE or UNDEFINED values: the packet's length and offset (AddXmp bounds both).
      photo.AddXmp(source, value, values);
    }
  }
  photo.Report(image, report.General());
  SetResolution(image, xDpi, yDpi);
}

Match Recognise(Bytes head) { return HasAt(head, 0, kSignature) ? Match::Certain : Match::None; }

}  // namespace

extern const FormatParser kJpegXrFormat{.name = "JPEG XR",
                                        .recognise = Recognise,
                                        .analyse = Analyse,
                                        .signatureSize = kSignature.size()};

}  // namespace vxa
