// JPEG: walks the marker segments from the start of the file to the frame header (SOFn), reading
// the JFIF density (APP0), the Exif block and the XMP packet (APP1), the ICC profile's chunks
// (APP2) and Photoshop's IPTC record (APP13) on the way.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/ExifReader.h"
#include "metadata/IccProfile.h"
#include "metadata/ImageMetadata.h"
#include "metadata/JpegFrame.h"
#include "metadata/JpegSegments.h"
#include "metadata/PhotoTags.h"

namespace vxa {

namespace {

using jpeg::Frame;
using jpeg::kApp0, jpeg::kApp1, jpeg::kApp2, jpeg::kApp13, jpeg::kApp14;
constexpr std::string_view kIccPrefix{"ICC_PROFILE\0", 12};
constexpr std::string_view kXmpPrefix{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view kPhotoshopPrefix{"Photoshop 3.0\0", 14};
// After the prefix, an ICC chunk gives its sequence number (from 1) and the number of chunks.
constexpr std::size_t kIccChunkHeader = kIccPrefix.size() + 2;
// The description is all that is read of a profile, and it lies near its start: a profile is
// put together up to this size (real ones are a few KB, large printer profiles some hundreds).
constexpr std::size_t kMaxIccProfileSize = 256u << 10;

Match Recognise(Bytes head) {
  return HasAt(head, 0, "\xFF\xD8\xFF") ? Match::Certain : Match::None;
}

const char* ProfileName(std::uint8_t sof) {
  switch (sof & 0x03) {
    case 0:
      return sof == 0xC0 ? "Baseline" : "Extended";
    case 1:
      return "Extended";  // C5, C9, CD: sequential
    case 2:
      return "Progressive";
    default:
      return "Lossless";
  }
}

// JFIF's pixel density: units 1 dots per inch, 2 dots per cm, 0 an aspect ratio only.
struct Density {
  std::uint8_t units = 0;
  std::uint16_t x = 0;
  std::uint16_t y = 0;
};

std::optional<Density> ReadJfifDensity(Bytes body) {
  ByteReader reader(body);
  if (reader.Text(5) != std::string_view("JFIF\0", 5)) return std::nullopt;
  reader.Skip(2);  // version
  Density density;
  density.units = reader.U8();
  density.x = reader.U16BE();
  density.y = reader.U16BE();
  if (reader.Failed()) return std::nullopt;
  return density;
}

struct IccChunk {
  std::uint8_t sequence = 0;
  std::uint8_t count = 0;
  std::uint64_t offset = 0;  // of the chunk's profile bytes in the file
  std::size_t length = 0;
};

struct Markers {
  bool found = false;
  Frame frame;
  int adobeTransform = -1;
  std::optional<Density> density;
  std::uint64_t exifOffset = 0;  // of the TIFF header, in the file; 0 when there is no Exif block
  std::size_t exifLength = 0;
  std::vector<IccChunk> iccChunks;
  // The body of the first XMP segment and of the first Photoshop segment; length 0 when absent.
  std::uint64_t xmpOffset = 0, photoshopOffset = 0;
  std::size_t xmpLength = 0, photoshopLength = 0;
};

// Reads what an application segment holds for the report.
void ReadApplicationSegment(Source& source, std::uint8_t marker, std::uint64_t bodyOffset,
                            std::size_t bodyLength, Markers& markers) {
  const std::vector<std::uint8_t> start =
      source.Read(bodyOffset, std::min(bodyLength, kXmpPrefix.size()));
  if (marker == kApp0 && !markers.density) {
    markers.density = ReadJfifDensity(start);
  } else if (marker == kApp1 && markers.exifOffset == 0 && HasAt(start, 0, jpeg::kExifPrefix)) {
    markers.exifOffset = bodyOffset + jpeg::kExifPrefix.size();
    markers.exifLength = bodyLength - jpeg::kExifPrefix.size();
  } else if (marker == kApp1 && markers.xmpLength == 0 && HasAt(start, 0, kXmpPrefix)) {
    markers.xmpOffset = bodyOffset + kXmpPrefix.size();
    markers.xmpLength = bodyLength - kXmpPrefix.size();
  } else if (marker == kApp2 && HasAt(start, 0, kIccPrefix) && start.size() >= kIccChunkHeader) {
    markers.iccChunks.push_back({start[kIccPrefix.size()], start[kIccPrefix.size() + 1],
                                 bodyOffset + kIccChunkHeader, bodyLength - kIccChunkHeader});
  } else if (marker == kApp13 && markers.photoshopLength == 0 &&
             HasAt(start, 0, kPhotoshopPrefix)) {
    markers.photoshopOffset = bodyOffset + kPhotoshopPrefix.size();
    markers.photoshopLength = bodyLength - kPhotoshopPrefix.size();
  }
}

// The profile's chunks put together in sequence order, up to kMaxIccProfileSize; empty unless
// every chunk from 1 to the declared count is there once.
std::vector<std::uint8_t> AssembleIccProfile(Source& source, std::vector<IccChunk> chunks) {
  if (chunks.empty()) return {};
  std::sort(chunks.begin(), chunks.end(),
            [](const IccChunk& a, const IccChunk& b) { return a.sequence < b.sequence; });
  const std::uint8_t count = chunks.front().count;
  if (chunks.size() != count) return {};
  for (std::size_t i = 0; i < chunks.size(); ++i)
    if (chunks[i].sequence != i + 1 || chunks[i].count != count) return {};
  std::vector<std::uint8_t> profile;
  for (const IccChunk& chunk : chunks) {
    const std::size_t room = kMaxIccProfileSize - profile.size();
    const std::vector<std::uint8_t> bytes = source.Read(chunk.offset, std::min(chunk.length, room));
    profile.insert(profile.end(), bytes.begin(), bytes.end());
    if (bytes.size() < chunk.length) break;  // cut short, by the file or the cap
  }
  return profile;
}

Markers WalkMarkers(Source& source) {
  Markers markers;
  jpeg::WalkSegments(source, 0, source.Size(), [&](const jpeg::Segment& segment) {
    const std::uint8_t marker = segment.marker;
    const std::size_t length = segment.length;
    if (marker == kApp0 || marker == kApp1 || marker == kApp2 || marker == kApp13)
      ReadApplicationSegment(source, marker, segment.data, length, markers);
    if (marker == kApp14)
      markers.adobeTransform = jpeg::ReadAdobeTransform(source.Read(segment.data, length));
    if (!jpeg::IsStartOfFrame(marker)) return true;
    markers.found = jpeg::ReadFrame(marker, source.Read(segment.data, length), markers.frame);
    return false;  // the frame header is all the walk looks for
  });
  return markers;
}

const char* ColorTypeName(const Frame& frame, int adobeTransform) {
  const auto& c = frame.components;
  switch (frame.componentCount) {
    case 1:
      return "Y";
    case 3: {
      const bool rgbIds = c[0].id == 'R' && c[1].id == 'G' && c[2].id == 'B';
      return adobeTransform == 0 || rgbIds ? "RGB" : "YUV";
    }
    case 4:
      return adobeTransform == 2 ? "YCCK" : "CMYK";
    default:
      return nullptr;
  }
}

// JFIF's density first; the Exif block's resolution, when it gives one, takes its place. XMP and
// IPTC fill what EXIF leaves.
void ReportMetadata(Source& source, const Markers& markers, ImageFields& image,
                    GeneralFields& general) {
  if (markers.density && (markers.density->units == 1 || markers.density->units == 2)) {
    const double scale = markers.density->units == 2 ? kCentimetresPerInch : 1;
    SetResolution(image, markers.density->x * scale, markers.density->y * scale);
  }
  if (markers.exifOffset != 0)
    ReadExif(source, markers.exifOffset, markers.exifLength, image, general);
  const std::vector<std::uint8_t> profile = AssembleIccProfile(source, markers.iccChunks);
  if (!profile.empty()) SetIccProfile(image, ReadIccDescription(profile));
  PhotoMetadata photo;
  if (markers.xmpLength != 0) photo.AddXmp(source, markers.xmpOffset, markers.xmpLength);
  if (markers.photoshopLength != 0)
    photo.AddPhotoshopResources(source.Read(markers.photoshopOffset, markers.photoshopLength));
  photo.Report(image, general);
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "JPEG");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "JPEG");

  const Markers markers = WalkMarkers(source);
  ReportMetadata(source, markers, image, report.General());
  if (!markers.found) return;
  const Frame& frame = markers.frame;
  image.Set("Width", std::to_string(frame.width));
  // A height of 0 is given later, in a DNL segment after the first scan: not read.
  if (frame.height != 0) image.Set("Height", std::to_string(frame.height));
  image.Set("BitDepth", std::to_string(frame.precision));
  image.Set("Components", std::to_string(frame.componentCount));
  image.Set("FormatProfile", ProfileName(frame.marker));
  image.Set("CompressionMode", (frame.marker & 0x03) == 3 ? "Lossless" : "Lossy");
  const char* colorType = ColorTypeName(frame, markers.adobeTransform);
  if (colorType != nullptr) image.Set("ColorType", colorType);
  if (colorType != nullptr && std::string_view(colorType) == "YUV") {
    const char* subsampling = jpeg::ChromaSubsamplingName(frame);
    if (subsampling != nullptr) image.Set("ChromaSubsampling", subsampling);
  }
}

}  // namespace

extern const FormatParser kJpegFormat{
    .name = "JPEG", .recognise = Recognise, .analyse = Analyse, .signatureSize = 3};

}  // namespace vxa
