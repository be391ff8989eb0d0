// Photoshop documents: PSD (version 1) and PSB (version 2, the large-document variant). The
// 26-byte header gives the channels, size, depth and colour mode; then come the colour mode data,
// the image resources (resolution, ICC profile, EXIF, IPTC, XMP, thumbnails...), the layer and
// mask information (its layer count), and the merged image's compression. Each section is stepped
// over by its length; of the resources only the block headers and the few read are touched.
#include "formats/images/Psd.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/ExifReader.h"
#include "metadata/IccProfile.h"
#include "metadata/ImageMetadata.h"
#include "metadata/PhotoTags.h"

namespace vxa {

namespace {

constexpr std::size_t kHeaderSize = 26;
// The resolution resource: two 16.16 resolutions, each with its unit and a display unit.
constexpr std::size_t kResolutionSize = 16;
// Largest EXIF resource read: what a JPEG's APP1 segment can hold, as cameras write the same block.
constexpr std::uint64_t kMaxExifSize = 64u << 10;
// Photoshop's documented limits: 56 channels, depths 1, 8, 16 and 32, PSB sides of 300000 pixels.
constexpr std::uint16_t kMaxChannels = 56;
constexpr std::uint32_t kMaxSide = 300000;

struct Header {
  bool large = false;  // PSB: 64-bit lengths in the layer section
  std::uint16_t channels = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t depth = 0;
  std::uint16_t mode = 0;
};

std::optional<Header> ReadHeader(Bytes head) {
  ByteReader reader(head);
  if (reader.Text(4) != "8BPS") return std::nullopt;
  const std::uint16_t version = reader.U16BE();
  reader.Skip(6);  // reserved
  Header header;
  header.large = version == 2;
  header.channels = reader.U16BE();
  header.height = reader.U32BE();
  header.width = reader.U32BE();
  header.depth = reader.U16BE();
  header.mode = reader.U16BE();
  if (reader.Failed() || (version != 1 && version != 2)) return std::nullopt;
  return header;
}

// The colour modes, and how many of the channels are colour (the rest are alpha or spot).
struct ColourMode {
  const char* name;
  std::uint16_t colourChannels;
};

std::optional<ColourMode> ColourModeOf(std::uint16_t mode) {
  switch (mode) {
    case 0:
      return ColourMode{"Bitmap", 1};
    case 1:
      return ColourMode{"Greyscale", 1};
    case 2:
      return ColourMode{"Palette", 1};
    case 3:
      return ColourMode{"RGB", 3};
    case 4:
      return ColourMode{"CMYK", 4};
    case 7:
      return ColourMode{"Multichannel", 0};
    case 8:
      return ColourMode{"Duotone", 1};
    case 9:
      return ColourMode{"Lab", 3};
    default:
      return std::nullopt;
  }
}

const char* CompressionName(std::uint16_t compression) {
  switch (compression) {
    case 0:
      return "Raw";
    case 1:
      return "PackBits";
    case 2:
      return "ZIP";
    case 3:
      return "ZIP with prediction";
    default:
      return nullptr;
  }
}

std::uint32_t U32At(Source& source, std::uint64_t offset) {
  const std::vector<std::uint8_t> bytes = source.Read(offset, 4);
  return ByteReader(bytes).U32BE();
}

// Where the sections after the header lie.
struct Sections {
  std::uint64_t resources = 0;     // the resource blocks
  std::uint64_t resourcesEnd = 0;  // their end, cut at the end of the file
  std::uint64_t layers = 0;        // the layer and mask information's length field
};

std::optional<Sections> FindSections(Source& source) {
  const std::uint64_t size = source.Size();
  if (size < kHeaderSize + 8) return std::nullopt;
  const std::uint64_t modeData = U32At(source, kHeaderSize);
  Sections sections;
  const std::uint64_t resourceLength = kHeaderSize + 4 + modeData;
  if (resourceLength + 4 > size) return std::nullopt;
  const std::uint64_t length = U32At(source, resourceLength);
  sections.resources = resourceLength + 4;
  sections.resourcesEnd = std::min(sections.resources + length, size);
  sections.layers = sections.resources + length;
  return sections;
}

void ReadResolution(Source& source, const PsdResource& resource, ImageFields& image) {
  if (resource.length < kResolutionSize) return;
  const std::vector<std::uint8_t> bytes = source.Read(resource.offset, kResolutionSize);
  ByteReader reader(bytes);
  const double x = reader.U32BE() / 65536.0;
  const std::uint16_t xUnit = reader.U16BE();
  reader.Skip(2);
  const double y = reader.U32BE() / 65536.0;
  const std::uint16_t yUnit = reader.U16BE();
  // Writers that keep no resolution put 1/65536 there: below one dot per inch it is none.
  if (reader.Failed() || x < 1 || y < 1) return;
  // Unit 1: pixels per inch; 2: pixels per centimetre.
  const double xScale = xUnit == 2 ? kCentimetresPerInch : 1;
  const double yScale = yUnit == 2 ? kCentimetresPerInch : 1;
  SetResolution(image, x * xScale, y * yScale);
}

// The layer count of the layer information, which opens the layer and mask section; a negative
// count says the first alpha channel is the merged image's transparency. Also where the merged
// image data starts.
struct Layers {
  std::optional<int> count;
  std::uint64_t imageData = 0;
};

Layers ReadLayers(Source& source, const Header& header, std::uint64_t offset) {
  Layers layers;
  const std::size_t lengthSize = header.large ? 8 : 4;
  const std::vector<std::uint8_t> bytes = source.Read(offset, 2 * lengthSize + 2);
  ByteReader reader(bytes);
  const std::uint64_t sectionLength = reader.UBE(lengthSize);
  const std::uint64_t infoLength = reader.UBE(lengthSize);
  const auto count = static_cast<std::int16_t>(reader.U16BE());
  if (reader.Failed()) return layers;
  if (sectionLength > source.Size() - std::min(source.Size(), offset + lengthSize)) return layers;
  layers.imageData = offset + lengthSize + sectionLength;
  if (sectionLength == 0 || infoLength == 0)
    layers.count = 0;
  else if (sectionLength >= lengthSize + 2 && infoLength >= 2 &&
           infoLength <= sectionLength - lengthSize)
    layers.count = count < 0 ? -count : count;
  return layers;
}

void Analyse(Source& source, MediaReport& report) {
  const std::optional<Header> header = ReadHeader(source.Prefix(kHeaderSize));
  const char* format = header && header->large ? "PSB" : "PSD";
  report.General().Set("Format", format);
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", format);
  if (!header) return;
  if (header->width != 0 && header->width <= kMaxSide && header->height != 0 &&
      header->height <= kMaxSide) {
    image.Set("Width", std::to_string(header->width));
    image.Set("Height", std::to_string(header->height));
  }
  if (header->depth == 1 || header->depth == 8 || header->depth == 16 || header->depth == 32)
    image.Set("BitDepth", std::to_string(header->depth));
  const bool channelsValid = header->channels >= 1 && header->channels <= kMaxChannels;
  if (channelsValid) image.Set("Components", std::to_string(header->channels));
  if (const std::optional<ColourMode> mode = ColourModeOf(header->mode)) {
    image.Set("ColorType", mode->name);
    if (channelsValid && mode->colourChannels != 0)
      image.Set("Alpha", header->channels > mode->colourChannels ? "Yes" : "No");
  }

  const std::optional<Sections> sections = FindSections(source);
  if (!sections) return;
  PhotoMetadata photo;
  WalkPhotoshopResources(
      source, sections->resources, sections->resourcesEnd, [&](const PhotoshopResource& found) {
        const std::uint16_t id = found.id;
        const std::uint64_t offset = found.offset, length = found.length;
        const PsdResource resource{offset, length};
        if (id == kPhotoshopResolutionResource) {
          ReadResolution(source, resource, image);
        } else if (id == kPhotoshopIccResource) {
          SetIccProfile(image, ReadIccDescription(source, offset, length));
        } else if (id == kPhotoshopExifResource) {
          ReadExif(source, offset, std::min(length, kMaxExifSize), image, report.General());
        } else if (id == kPhotoshopXmpResource) {
          photo.AddXmp(source, offset, length);
        } else if (id == kPhotoshopIptcResource) {
          photo.AddIptc(source, offset, length);
        }
        return false;
      });
  // After the walk, as EXIF may come after them: XMP and IPTC fill what EXIF leaves.
  photo.Report(image, report.General());

  if (sections->layers >= source.Size()) return;
  const Layers layers = ReadLayers(source, *header, sections->layers);
  if (layers.count) image.Set("LayerCount", std::to_string(*layers.count));
  if (layers.imageData != 0 && layers.imageData + 2 <= source.Size()) {
    const std::vector<std::uint8_t> bytes = source.Read(layers.imageData, 2);
    if (const char* compression = CompressionName(ByteReader(bytes).U16BE()))
      image.Set("Compression", compression);
  }
}

// "8BPS" and a version of 1 or 2.
Match Recognise(Bytes head) {
  if (!HasAt(head, 0, "8BPS") || head.size() < 6) return Match::None;
  return head[4] == 0 && (head[5] == 1 || head[5] == 2) ? Match::Certain : Match::None;
}

}  // namespace

std::optional<PsdResource> FindPsdResource(Source& source, std::uint16_t id) {
  if (!ReadHeader(source.Prefix(kHeaderSize))) return std::nullopt;
  const std::optional<Sections> sections = FindSections(source);
  if (!sections) return std::nullopt;
  std::optional<PsdResource> resource;
  WalkPhotoshopResources(source, sections->resources, sections->resourcesEnd,
                         [&](const PhotoshopResource& found) {
                           if (found.id == id) resource = PsdResource{found.offset, found.length};
                           return resource.has_value();
                         });
  return resource;
}

extern const FormatParser kPsdFormat{
    .name = "PSD", .recognise = Recognise, .analyse = Analyse, .signatureSize = 6};

}  // namespace vxa
