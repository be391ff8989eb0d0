// Sony's PMP files of the DSC-F1 camera: a 124-byte big-endian header (where the JPEG starts and
// its length, the image's width and height, orientation, quality, comment, the time taken), then
// the picture as a baseline JPEG. Width and height are the JPEG's own, as its frame header gives
// them; the header's stand when the JPEG cannot be read.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/EmbeddedJpeg.h"

namespace vxa {

namespace {

constexpr std::size_t kJpegOffsetField = 8;
constexpr std::size_t kJpegStart = 124;  // where the DSC-F1 writes the JPEG, as the header says
constexpr std::size_t kWidthField = 22;  // 16-bit width, then height
constexpr std::size_t kDateField = 76;   // year (from 1900, or from 2000 below 70), month, ...
constexpr std::size_t kSignatureSize = kJpegStart + 4;

// The header's offset of the JPEG (124) and the JPEG's start of image and quantisation table.
bool IsSignature(Bytes head) {
  return HasAt(head, kJpegOffsetField, std::string_view("\0\0\0\x7c", 4)) &&
         HasAt(head, kJpegStart, "\xff\xd8\xff\xdb");
}

std::string DateText(Bytes head) {
  if (head.size() < kDateField + 6) return {};
  const unsigned year = head[kDateField] < 70 ? 2000u + head[kDateField] : 1900u + head[kDateField];
  const unsigned month = head[kDateField + 1], day = head[kDateField + 2];
  const unsigned hour = head[kDateField + 3], minute = head[kDateField + 4];
  const unsigned second = head[kDateField + 5];
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    return {};
  char text[24];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", year, month, day, hour, minute,
                second);
  return text;
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "PMP");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "JPEG");
  const Bytes head = source.Prefix(kSignatureSize);
  ByteReader reader(head);
  reader.Skip(kJpegOffsetField);
  const std::uint32_t jpegOffset = reader.U32BE();
  const std::uint32_t jpegLength = reader.U32BE();
  reader.Seek(kWidthField);
  const std::uint16_t headerWidth = reader.U16BE();
  const std::uint16_t headerHeight = reader.U16BE();
  if (reader.Failed()) return;
  image.Set("Compression", "JPEG");
  image.Set("CameraMake", "Sony");  // the format is this one camera's
  image.Set("CameraModel", "DSC-F1");
  const EmbeddedJpeg jpeg = ReadEmbeddedJpeg(source, jpegOffset, jpegLength);
  const bool coded = jpeg.width != 0 && jpeg.height != 0;
  image.Set("Width", std::to_string(coded ? jpeg.width : headerWidth));
  image.Set("Height", std::to_string(coded ? jpeg.height : headerHeight));
  if (const std::string taken = DateText(head); !taken.empty()) image.Set("DateTaken", taken);
}

// Two fields of the header at fixed places: short, and confirmed by the JPEG where they point.
Match Recognise(Bytes head) { return IsSignature(head) ? Match::Structural : Match::None; }

}  // namespace

extern const FormatParser kSonyPmpFormat{.name = "Sony PMP",
                                         .recognise = Recognise,
                                         .analyse = Analyse,
                                         .signatureSize = kSignatureSize,
                                         .strongest = Match::Structural};

}  // namespace vxa
