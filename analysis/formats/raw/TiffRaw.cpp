// Camera raw files built on TIFF (CR2, NEF, NRW, ARW, SR2, SRF, DNG, ORF, PEF, RW2, RWL, ERF, KDC,
// DCR, 3FR, IIQ, MOS, SRW, MEF): told from a plain TIFF by their signature, their make and the
// layout of their directories. They are one refinement of TIFF in the registry (kTiffRawFormat):
// one reader tells them apart.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/EmbeddedJpeg.h"
#include "metadata/ExifReader.h"
#include "metadata/TiffStructure.h"

namespace vxa {

namespace {

// Photometric interpretations of sensor data.
constexpr std::int64_t kColorFilterArray = 32803;
constexpr std::int64_t kLinearRaw = 34892;

// Panasonic's IFD0: the sensor's borders around the image.
constexpr std::uint16_t kPanasonicTopBorder = 4;
constexpr std::uint16_t kPanasonicLeftBorder = 5;
constexpr std::uint16_t kPanasonicBottomBorder = 6;
constexpr std::uint16_t kPanasonicRightBorder = 7;
constexpr std::uint16_t kPanasonicBitsPerSample = 0x0A;
constexpr std::uint16_t kPanasonicCompression = 0x0B;
constexpr std::uint16_t kPanasonicIso = 0x17;
constexpr std::uint16_t kPanasonicJpgFromRaw = 0x2E;

constexpr std::uint16_t kExifImageWidth = 0xA002;
constexpr std::uint16_t kExifImageHeight = 0xA003;

// What a directory holds of an image.
struct Image {
  std::int64_t subfileType = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t bitsPerSample = 0;
  std::int64_t compression = 0;
  std::int64_t photometric = -1;
  std::int64_t samples = 0;
  std::int64_t jpegOffset = 0;
  std::int64_t jpegLength = 0;
  int chainIndex = -1;  // the place in IFD0's chain; -1 for a SubIFD
  bool HasPicture() const { return width > 0 || jpegLength > 0; }
  bool FullResolution() const { return (subfileType & 1) == 0; }
};

// Compression values that only sensor data uses (the makers' own and lossless JPEG's 99-style).
bool RawCompression(std::int64_t compression) {
  switch (compression) {
    case 262:
    case 32767:
    case 32769:
    case 32770:
    case 32772:
    case 32867:
    case 34316:
    case 34713:
    case 65000:
    case 65535:
      return true;
    default:
      return false;
  }
}

bool HoldsSensorData(const Image& image) {
  return image.photometric == kColorFilterArray || image.photometric == kLinearRaw ||
         RawCompression(image.compression) ||
         (image.samples <= 1 &&
          (image.bitsPerSample == 10 || image.bitsPerSample == 12 || image.bitsPerSample == 14));
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// What each image directory holds, and IFD0.
class Walk {
 public:
  explicit Walk(const tiff::Reader& reader) : reader_(reader) {}

  void Chain(std::uint64_t first) {
    tiff::WalkImageDirectories(reader_, first,
                               [&](const tiff::Directory& directory, int chainIndex) {
                                 if (chainIndex == 0) ifd0_ = directory;
                                 images_.push_back(Describe(directory, chainIndex));
                               });
  }

  const std::vector<Image>& Images() const { return images_; }
  const tiff::Directory& Ifd0() const { return ifd0_; }

 private:
  Image Describe(const tiff::Directory& directory, int chainIndex) const {
    Image image;
    image.chainIndex = chainIndex;
    const auto value = [&](std::uint16_t tag) -> std::int64_t {
      const tiff::Entry* entry = directory.Find(tag);
      return entry ? reader_.Integer(*entry).value_or(0) : 0;
    };
    image.subfileType = value(tiff::kNewSubfileType);
    // The old tag says 2 for a reduced-resolution image.
    if (directory.Find(tiff::kNewSubfileType) == nullptr && value(tiff::kSubfileType) == 2)
      image.subfileType = 1;
    image.width = value(tiff::kImageWidth);
    image.height = value(tiff::kImageLength);
    image.bitsPerSample = value(tiff::kBitsPerSample);
    image.compression = value(tiff::kCompression);
    if (const tiff::Entry* photometric = directory.Find(tiff::kPhotometric))
      image.photometric = reader_.Integer(*photometric).value_or(-1);
    image.samples = value(tiff::kSamplesPerPixel);
    image.jpegOffset = value(tiff::kJpegOffset);
    image.jpegLength = value(tiff::kJpegLength);
    return image;
  }

  const tiff::Reader& reader_;
  std::vector<Image> images_;
  tiff::Directory ifd0_;
};

// The raw type: from the header's signature, else from the make, for a file whose directories
// hold sensor data; empty for a plain TIFF.
std::string RawType(Bytes head, const tiff::Header& header, const std::string& make,
                    const std::string& model, const tiff::Directory& ifd0,
                    const std::vector<Image>& images) {
  const std::string maker = Upper(make);
  if (header.magic == tiff::kPanasonicMagic) return maker.starts_with("LEICA") ? "RWL" : "RW2";
  if (header.magic == tiff::kOlympusMagic || header.magic == tiff::kOlympusSMagic) return "ORF";
  if (header.magic != tiff::kTiffMagic) return {};
  if (HasAt(head, 8, "CR") && head.size() > 10 && head[10] == 2) return "CR2";
  if (HasAt(head, 8, "IIII") || HasAt(head, 8, "MMMM")) return "IIQ";
  if (ifd0.Find(tiff::kDngVersion) != nullptr) return "DNG";
  if (std::none_of(images.begin(), images.end(), HoldsSensorData)) return {};
  if (maker.starts_with("NIKON"))
    return !images.empty() && images[0].compression == 6 ? "NRW" : "NEF";
  if (maker.starts_with("SONY")) {
    if (model == "DSC-R1") return "SR2";
    if (model == "DSC-F828") return "SRF";
    return "ARW";
  }
  if (maker.starts_with("PENTAX") || maker.starts_with("RICOH")) return "PEF";
  if (maker.starts_with("OLYMPUS") || maker.starts_with("OM DIGITAL")) return "ORF";
  if (maker.starts_with("SEIKO EPSON")) return "ERF";
  if (maker.find("KODAK") != std::string::npos) return model.starts_with("DCS") ? "DCR" : "KDC";
  if (maker.starts_with("HASSELBLAD")) return "3FR";
  if (maker.starts_with("PHASE ONE")) return "IIQ";
  if (maker.starts_with("LEAF")) return "MOS";
  if (maker.starts_with("SAMSUNG")) return "SRW";
  if (maker.starts_with("MAMIYA")) return "MEF";
  if (maker.starts_with("CANON")) return "CR2";
  if (maker.starts_with("PANASONIC")) return "RW2";
  if (maker.starts_with("LEICA")) return "RWL";
  return {};
}

std::int64_t PanasonicValue(const tiff::Reader& reader, const tiff::Directory& ifd0,
                            std::uint16_t tag) {
  const tiff::Entry* entry = ifd0.Find(tag);
  return entry ? reader.Integer(*entry).value_or(0) : 0;
}

// The Exif directory's pixel dimensions, 0 when it gives none.
std::pair<std::int64_t, std::int64_t> ExifDimensions(const tiff::Reader& reader,
                                                     const tiff::Directory& ifd0) {
  const tiff::Entry* pointer = ifd0.Find(tiff::kExifIfd);
  const std::optional<std::int64_t> offset = pointer ? reader.Integer(*pointer) : std::nullopt;
  if (!offset || *offset <= 0) return {0, 0};
  const std::optional<tiff::Directory> exif = reader.ReadDirectory(*offset);
  if (!exif) return {0, 0};
  const auto value = [&](std::uint16_t tag) -> std::int64_t {
    const tiff::Entry* entry = exif->Find(tag);
    return entry ? reader.Integer(*entry).value_or(0) : 0;
  };
  return {value(kExifImageWidth), value(kExifImageHeight)};
}

// The image the sensor data makes: the full-resolution directory that holds sensor data, else the
// first full-resolution one; -1 when none is.
int RawImageIndex(const std::string& type, const std::vector<Image>& images) {
  if (type == "CR2") {  // the fourth directory of the chain, which gives no size of its own
    for (std::size_t i = 0; i < images.size(); ++i)
      if (images[i].chainIndex == 3) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < images.size(); ++i)
    if (images[i].FullResolution() && HoldsSensorData(images[i])) return static_cast<int>(i);
  for (std::size_t i = 0; i < images.size(); ++i)
    if (images[i].FullResolution() && images[i].width > 1) return static_cast<int>(i);
  return -1;
}

void SetSize(ImageFields& stream, std::int64_t width, std::int64_t height) {
  if (width > 0) stream.Set("Width", std::to_string(width));
  if (height > 0) stream.Set("Height", std::to_string(height));
}

void SetPicture(Source& source, const Image& image, ImageFields& stream) {
  const bool jpeg = image.jpegLength > 0 || image.compression == 6 || image.compression == 7;
  stream.Set("Format", jpeg ? "JPEG" : "TIFF");
  std::int64_t width = image.width, height = image.height;
  if (image.jpegLength > 0 && image.jpegOffset > 0 && width <= 0) {
    const EmbeddedJpeg embedded =
        ReadEmbeddedJpeg(source, static_cast<std::uint64_t>(image.jpegOffset),
                         static_cast<std::uint64_t>(image.jpegLength));
    width = embedded.width;
    height = embedded.height;
  }
  SetSize(stream, width, height);
  if (image.bitsPerSample > 0) stream.Set("BitDepth", std::to_string(image.bitsPerSample));
  if (image.compression > 0)
    stream.Set("Compression", tiff::CompressionName(static_cast<std::uint32_t>(image.compression)));
}

// A TIFF-structured file's directories, walked, and the raw type they make: empty for a plain
// TIFF.
struct RawTiff {
  RawTiff(Source& source, const tiff::Header& tiffHeader)
      : header(tiffHeader), reader(source, header), walk(reader) {
    walk.Chain(header.firstDirectory);
    type = RawType(source.Prefix(16), header, Text(tiff::kMake), Text(tiff::kModel), walk.Ifd0(),
                   walk.Images());
  }
  RawTiff(const RawTiff&) = delete;
  RawTiff& operator=(const RawTiff&) = delete;
  std::string Text(std::uint16_t tag) const {
    const tiff::Entry* entry = walk.Ifd0().Find(tag);
    return entry ? reader.Text(*entry) : std::string();
  }

  const tiff::Header header;
  const tiff::Reader reader;
  Walk walk;
  std::string type;
};

// A TIFF structure that is a camera's raw file, for certain: its header variant, or its make
// and directories of sensor data.
Match RecogniseCameraRaw(Source& source) {
  const std::optional<tiff::Header> header = tiff::ReadHeader(source.Prefix(16));
  return header && !RawTiff(source, *header).type.empty() ? Match::Certain : Match::None;
}

// Reads the file as a camera raw file: the raw image first, then its previews and thumbnails,
// each an Image stream, and the camera's metadata.
void AnalyseCameraRaw(Source& source, MediaReport& report) {
  const std::optional<tiff::Header> tiffHeader = tiff::ReadHeader(source.Prefix(16));
  if (!tiffHeader) return;
  const RawTiff structure(source, *tiffHeader);
  if (structure.type.empty()) return;
  const tiff::Header& header = structure.header;
  const tiff::Reader& reader = structure.reader;
  const tiff::Directory& ifd0 = structure.walk.Ifd0();
  const std::vector<Image>& images = structure.walk.Images();
  const std::string& type = structure.type;

  report.General().Set("Format", type);
  ImageFields& raw = report.Add<Kind::Image>();
  raw.Set("Format", type);
  const int rawIndex = RawImageIndex(type, images);
  Image rawImage = rawIndex >= 0 ? images[rawIndex] : Image{};
  std::int64_t width = rawImage.width, height = rawImage.height;
  const auto [exifWidth, exifHeight] = ExifDimensions(reader, ifd0);
  if (header.magic == tiff::kPanasonicMagic) {
    const auto value = [&](std::uint16_t tag) -> std::int64_t {
      const tiff::Entry* entry = ifd0.Find(tag);
      return entry ? reader.Integer(*entry).value_or(0) : 0;
    };
    width = value(kPanasonicRightBorder) - value(kPanasonicLeftBorder);
    height = value(kPanasonicBottomBorder) - value(kPanasonicTopBorder);
  } else if ((type == "CR2" || type == "IIQ" || width <= 1 || height <= 1) && exifWidth > 0 &&
             exifHeight > 0) {
    width = exifWidth;
    height = exifHeight;
  }
  SetSize(raw, width, height);
  if (header.magic == tiff::kPanasonicMagic) {  // Panasonic numbers these tags its own way
    rawImage.bitsPerSample = PanasonicValue(reader, ifd0, kPanasonicBitsPerSample);
    rawImage.compression = PanasonicValue(reader, ifd0, kPanasonicCompression);
  }
  if (rawImage.bitsPerSample > 0) raw.Set("BitDepth", std::to_string(rawImage.bitsPerSample));
  if (rawImage.compression > 0)
    raw.Set("Compression", tiff::CompressionName(static_cast<std::uint32_t>(rawImage.compression)));
  ReadExif(source, 0, source.Size(), raw, report.General());
  tiff::ReportXmpAndIptc(source, ifd0, raw, report.General());
  if (header.magic == tiff::kPanasonicMagic && !raw.Has("ISO"))
    if (const tiff::Entry* iso = ifd0.Find(kPanasonicIso))
      if (const std::optional<std::int64_t> value = reader.Integer(*iso); value && *value > 0)
        raw.Set("ISO", std::to_string(*value));

  for (std::size_t i = 0; i < images.size(); ++i) {
    const Image& image = images[i];
    if (static_cast<int>(i) == rawIndex || !image.HasPicture()) continue;
    if (image.width == 1 && image.height == 1) continue;  // a placeholder, not a picture
    if (HoldsSensorData(image)) continue;
    SetPicture(source, image, report.Add<Kind::Image>());
  }
  if (header.magic == tiff::kPanasonicMagic)
    if (const tiff::Entry* jpeg = ifd0.Find(kPanasonicJpgFromRaw)) {
      const EmbeddedJpeg embedded = ReadEmbeddedJpeg(source, jpeg->valueOffset, jpeg->count);
      ImageFields& preview = report.Add<Kind::Image>();
      preview.Set("Format", "JPEG");
      SetSize(preview, embedded.width, embedded.height);
    }
}

}  // namespace

extern const FormatParser kTiffFormat;

// One format for every raw type built on TIFF: they share this reader, which tells them apart.
extern const FormatParser kTiffRawFormat{.name = "TIFF camera raw",
                                         .recognise = nullptr,
                                         .analyse = AnalyseCameraRaw,
                                         .refines = &kTiffFormat,
                                         .recogniseFile = RecogniseCameraRaw};

}  // namespace vxa
