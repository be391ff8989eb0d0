// TIFF and BigTIFF: the first image file directory (IFD), in either byte order: size, samples,
// compression and photometric interpretation; then its metadata (camera, dates, GPS, ICC profile,
// resolution), read as EXIF is everywhere, and the XMP and IPTC blocks for what EXIF does not give.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/ExifReader.h"
#include "metadata/TiffStructure.h"

namespace vxa {

namespace {

// The TIFF structure, in its classic, big and camera raw header variants: which raw file a TIFF
// structure holds is for the raw refinement (raw/TiffRaw.cpp) to tell.
Match Recognise(Bytes head) {
  return tiff::HasHeaderSignature(head) ? Match::Certain : Match::None;
}

// What the directory says; 0 (photometric: -1) for what it does not say or what cannot be read.
struct Directory {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bitsPerSample = 0;
  std::uint32_t compression = 0;
  int photometric = -1;
  std::uint32_t samplesPerPixel = 0;
  bool alpha = false;
  bool complete = false;  // every entry of the directory was read
  bool seenBitsPerSample = false;
  bool seenCompression = false;
  bool seenSamplesPerPixel = false;
};

// The first value of an integer entry; 0 when it cannot be read, or is below zero or past 32 bits
// (nothing a size or a code could be).
std::uint32_t FirstValue(const tiff::Reader& reader, const tiff::Entry& entry) {
  const std::optional<std::int64_t> value = reader.Integer(entry);
  return value && *value >= 0 && *value <= UINT32_MAX ? static_cast<std::uint32_t>(*value) : 0;
}

void Apply(const tiff::Reader& reader, const tiff::Entry& entry, Directory& directory) {
  const std::uint32_t value = FirstValue(reader, entry);
  switch (entry.tag) {
    case tiff::kImageWidth:
      directory.width = value;
      break;
    case tiff::kImageLength:
      directory.height = value;
      break;
    case tiff::kBitsPerSample:
      directory.bitsPerSample = value;
      directory.seenBitsPerSample = true;
      break;
    case tiff::kCompression:
      directory.compression = value;
      directory.seenCompression = true;
      break;
    case tiff::kPhotometric:
      if (entry.count != 0) directory.photometric = static_cast<int>(value);
      break;
    case tiff::kSamplesPerPixel:
      directory.samplesPerPixel = value;
      directory.seenSamplesPerPixel = true;
      break;
    // 1: associated (premultiplied) alpha, 2: unassociated alpha.
    case tiff::kExtraSamples:
      directory.alpha = value == 1 || value == 2;
      break;
    default:
      break;
  }
}

// The entries that the file holds of the first directory; nothing when it holds none.
Directory ImageDirectory(const tiff::Reader& reader, const tiff::Directory& entries) {
  Directory directory;
  for (const tiff::Entry& entry : entries.entries) Apply(reader, entry, directory);
  directory.complete = entries.complete;
  return directory;
}

const char* ColorTypeName(const Directory& directory) {
  switch (directory.photometric) {
    case 0:
    case 1:
      return directory.alpha ? "Greyscale with alpha" : "Greyscale";
    case 2:
      return directory.alpha ? "RGBA" : "RGB";
    case 3:
      return "Palette";
    case 4:
      return "Transparency mask";
    case 5:
      return "CMYK";
    case 6:
      return "YUV";
    case 8:
      return "CIE L*a*b*";
    default:
      return nullptr;
  }
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "TIFF");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "TIFF");

  const std::optional<tiff::Header> header = tiff::ReadHeader(source.Prefix(tiff::kBigHeaderSize));
  if (!header) return;
  if (header->bigTiff) report.General().Set("FormatProfile", "BigTIFF");
  const tiff::Reader reader(source, *header);
  const std::optional<tiff::Directory> ifd0 = reader.ReadDirectory(header->firstDirectory);
  if (!ifd0 || ifd0->entries.empty()) return;
  Directory directory = ImageDirectory(reader, *ifd0);
  // The defaults of absent tags hold only for a directory read whole: a truncated one may have
  // lost the tag.
  if (directory.complete) {
    if (!directory.seenBitsPerSample) directory.bitsPerSample = 1;
    if (!directory.seenCompression) directory.compression = 1;
    if (!directory.seenSamplesPerPixel) directory.samplesPerPixel = 1;
  }
  if (directory.width != 0) image.Set("Width", std::to_string(directory.width));
  if (directory.height != 0) image.Set("Height", std::to_string(directory.height));
  if (directory.bitsPerSample != 0) image.Set("BitDepth", std::to_string(directory.bitsPerSample));
  if (directory.compression != 0)
    image.Set("Compression", tiff::CompressionName(directory.compression));
  if (directory.samplesPerPixel != 0)
    image.Set("Components", std::to_string(directory.samplesPerPixel));
  if (const char* colorType = ColorTypeName(directory)) image.Set("ColorType", colorType);
  if (directory.complete) image.Set("Alpha", directory.alpha ? "Yes" : "No");
  // BigTIFF's 64-bit structure carries EXIF in the same tags, and the EXIF reader reads it; its
  // fields are left out of BigTIFF's report for now (ImageMagick's files would gain Orientation).
  if (!header->bigTiff) ReadExif(source, 0, source.Size(), image, report.General());
  tiff::ReportXmpAndIptc(source, *ifd0, image, report.General());
}

}  // namespace

extern const FormatParser kTiffFormat{
    .name = "TIFF", .recognise = Recognise, .analyse = Analyse, .signatureSize = 6};

}  // namespace vxa
