// Fujifilm RAF: a header naming the camera and pointing to a JPEG (which holds the camera's EXIF)
// and to the raw directory of tagged records that give the raw image's size.
#include <string>
#include <vector>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/raw/CameraFacts.h"
#include "metadata/EmbeddedJpeg.h"
#include "metadata/ExifReader.h"

namespace vxa {

namespace {

constexpr std::size_t kHeaderSize = 108;  // up to the raw data's offset and length
constexpr std::size_t kModelOffset = 28;
constexpr std::size_t kModelSize = 32;
constexpr std::size_t kPointersOffset = 84;
// The raw directory holds some 130 records; more is not a camera's.
constexpr std::uint32_t kMaxRecords = 512;

constexpr std::uint16_t kRawImageFullSize = 0x100;
constexpr std::uint16_t kRawImageCroppedSize = 0x111;

Match Recognise(Bytes head) {
  return HasAt(head, 0, "FUJIFILMCCD-RAW ") ? Match::Certain : Match::None;
}

// The raw directory's image size: the cropped one, else the full one (each height, then width).
std::pair<std::uint32_t, std::uint32_t> RawSize(Source& source, std::uint64_t offset,
                                                std::uint64_t length) {
  const std::vector<std::uint8_t> bytes =
      source.Read(offset, static_cast<std::size_t>(std::min<std::uint64_t>(length, 64u << 10)));
  ByteReader reader(bytes);
  const std::uint32_t count = std::min(reader.U32BE(), kMaxRecords);
  std::pair<std::uint32_t, std::uint32_t> full{0, 0}, cropped{0, 0};
  for (std::uint32_t i = 0; i < count && !reader.Failed(); ++i) {
    const std::uint16_t tag = reader.U16BE();
    const std::uint16_t size = reader.U16BE();
    ByteReader value = reader.Sub(size);
    if (reader.Failed() || size < 4) continue;
    const std::uint16_t height = value.U16BE();
    const std::uint16_t width = value.U16BE();
    if (tag == kRawImageFullSize) full = {width, height};
    if (tag == kRawImageCroppedSize) cropped = {width, height};
  }
  return cropped.first != 0 ? cropped : full;
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "RAF");
  ImageFields& raw = report.Add<Kind::Image>();
  raw.Set("Format", "RAF");
  const Bytes header = source.Prefix(kHeaderSize);
  ByteReader reader(header);
  reader.Skip(kModelOffset);
  const std::string_view modelField = reader.Text(kModelSize);
  reader.Skip(kPointersOffset - kModelOffset - kModelSize);
  const std::uint32_t jpegOffset = reader.U32BE();
  const std::uint32_t jpegLength = reader.U32BE();
  const std::uint32_t directoryOffset = reader.U32BE();
  const std::uint32_t directoryLength = reader.U32BE();
  if (reader.Failed()) return;

  const auto [width, height] = RawSize(source, directoryOffset, directoryLength);
  if (width != 0) raw.Set("Width", std::to_string(width));
  if (height != 0) raw.Set("Height", std::to_string(height));
  const EmbeddedJpeg jpeg = ReadEmbeddedJpeg(source, jpegOffset, jpegLength);
  if (jpeg.exifStart != 0) ReadExif(source, jpeg.exifStart, jpeg.exifLength, raw, report.General());
  CameraFacts facts;
  facts.model = std::string(modelField.substr(0, modelField.find('\0')));
  SetCameraFacts(facts, raw, report.General());
  if (jpegLength != 0) {
    ImageFields& preview = report.Add<Kind::Image>();
    preview.Set("Format", "JPEG");
    if (jpeg.width != 0) preview.Set("Width", std::to_string(jpeg.width));
    if (jpeg.height != 0) preview.Set("Height", std::to_string(jpeg.height));
  }
}

}  // namespace

extern const FormatParser kRafFormat{
    .name = "RAF", .recognise = Recognise, .analyse = Analyse, .signatureSize = 16};

}  // namespace vxa
