// OpenEXR: the magic number and version field, then the header's attributes (name, type, size,
// value) up to an empty name. The data window gives the size, the channel list the components
// and their depth, the compression attribute the method. A multi-part file's first part is read.
#include <optional>
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

constexpr std::string_view kMagic{"\x76\x2F\x31\x01", 4};
// The header is read from the head: real ones take a few hundred bytes, with previews and long
// metadata some KiB.
constexpr std::size_t kMaxHeaderSize = kHeadSize;
// Attributes of one header: a few dozen in practice; this bounds a header of empty ones.
constexpr int kMaxAttributes = 1024;
// Channels listed: an image has a few, a multi-layer render some hundreds.
constexpr int kMaxChannels = 1024;
// Attribute names and type names hold at most 255 bytes (31 without the long-names flag).
constexpr std::size_t kMaxNameSize = 256;
// Version field flags.
constexpr std::uint32_t kTiled = 0x200, kDeep = 0x800, kMultipart = 0x1000;

struct Channels {
  int count = 0;
  int bitDepth = 0;  // the first channel's: 16 (half), 32 (float or unsigned int)
  bool mixedDepths = false;
  bool red = false, green = false, blue = false, alpha = false, luminance = false;
};

// A NUL-ended text of at most kMaxNameSize bytes; nothing when none ends within that.
std::optional<std::string_view> Name(ByteReader& reader) {
  const Bytes rest = reader.Rest();
  for (std::size_t i = 0; i < rest.size() && i < kMaxNameSize; ++i) {
    if (rest[i] != 0) continue;
    const std::string_view name = reader.Text(i);
    reader.Skip(1);
    return name;
  }
  return std::nullopt;
}

Channels ReadChannels(ByteReader reader) {
  Channels channels;
  for (int i = 0; i < kMaxChannels; ++i) {
    const std::optional<std::string_view> name = Name(reader);
    if (!name || name->empty()) break;
    const std::uint32_t type = reader.U32LE();
    reader.Skip(12);  // linear flag, reserved, x and y sampling
    if (reader.Failed() || type > 2) break;
    const int depth = type == 1 ? 16 : 32;
    if (channels.count == 0) channels.bitDepth = depth;
    channels.mixedDepths |= depth != channels.bitDepth;
    ++channels.count;
    // Layered names ("diffuse.R") are taken by their last part.
    const std::string_view base = name->substr(name->rfind('.') + 1);
    channels.red |= base == "R";
    channels.green |= base == "G";
    channels.blue |= base == "B";
    channels.alpha |= base == "A";
    channels.luminance |= base == "Y";
  }
  return channels;
}

const char* CompressionName(std::uint8_t code) {
  constexpr const char* kNames[] = {"None",  "RLE", "ZIPS", "ZIP",  "PIZ",
                                    "PXR24", "B44", "B44A", "DWAA", "DWAB"};
  return code < std::size(kNames) ? kNames[code] : nullptr;
}

bool IsLossy(std::uint8_t code) { return code >= 5; }

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "OpenEXR");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "OpenEXR");
  ByteReader reader(source.Prefix(kMaxHeaderSize));
  reader.Skip(4);
  const std::uint32_t version = reader.U32LE();
  if (reader.Failed()) return;
  image.Set("FormatProfile", version & kDeep        ? "Deep"
                             : version & kMultipart ? "Multi-part"
                             : version & kTiled     ? "Tiled"
                                                    : "Scan lines");
  for (int i = 0; i < kMaxAttributes; ++i) {
    const std::optional<std::string_view> name = Name(reader);
    if (!name || name->empty()) break;
    const std::optional<std::string_view> type = Name(reader);
    const std::uint32_t size = reader.U32LE();
    ByteReader value = reader.Sub(size);
    if (!type || reader.Failed()) break;
    if (*name == "dataWindow" && *type == "box2i") {
      const auto xMin = static_cast<std::int32_t>(value.U32LE());
      const auto yMin = static_cast<std::int32_t>(value.U32LE());
      const auto xMax = static_cast<std::int32_t>(value.U32LE());
      const auto yMax = static_cast<std::int32_t>(value.U32LE());
      if (!value.Failed() && xMax >= xMin && yMax >= yMin) {
        image.Set("Width", std::to_string(std::int64_t{xMax} - xMin + 1));
        image.Set("Height", std::to_string(std::int64_t{yMax} - yMin + 1));
      }
    } else if (*name == "channels" && *type == "chlist") {
      const Channels channels = ReadChannels(value);
      if (channels.count == 0) continue;
      image.Set("Components", std::to_string(channels.count));
      if (!channels.mixedDepths) image.Set("BitDepth", std::to_string(channels.bitDepth));
      const bool rgb = channels.red && channels.green && channels.blue;
      if (rgb || channels.luminance)
        image.Set("ColorType", std::string(rgb ? "RGB" : "Y") + (channels.alpha ? "A" : ""));
      image.Set("Alpha", channels.alpha ? "Yes" : "No");
    } else if (*name == "compression" && *type == "compression") {
      const std::uint8_t code = value.U8();
      if (const char* compression = CompressionName(code); compression && !value.Failed()) {
        image.Set("Compression", compression);
        image.Set("CompressionMode", IsLossy(code) ? "Lossy" : "Lossless");
      }
    }
  }
}

Match Recognise(Bytes head) { return HasAt(head, 0, kMagic) ? Match::Certain : Match::None; }

}  // namespace

extern const FormatParser kExrFormat{
    .name = "OpenEXR", .recognise = Recognise, .analyse = Analyse, .signatureSize = kMagic.size()};

}  // namespace vxa
