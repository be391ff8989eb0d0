// Kodak Cineon: a big-endian file header (magic 0x802A5FD7), then the image information header
// at byte 192: the orientation, the number of channels, and per channel its designator, bits
// per pixel, pixels per line and lines.
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

constexpr std::string_view kMagic{"\x80\x2A\x5F\xD7", 4};
constexpr std::size_t kImageInformation = 192;
// The first channel's description ends 16 bytes after the channel count's.
constexpr std::size_t kReadSize = kImageInformation + 16;
// The format allows eight channels.
constexpr std::uint8_t kMaxChannels = 8;
// Sides of a film scan: 4096 for 4K; this bounds a nonsensical field.
constexpr std::uint32_t kMaxSide = 1u << 20;

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "Cineon");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "Cineon");
  ByteReader reader(source.Prefix(kReadSize));
  reader.Seek(kImageInformation);
  reader.U8();  // orientation
  const std::uint8_t channels = reader.U8();
  reader.Skip(2);  // unused
  reader.Skip(2);  // the first channel's designator
  const std::uint8_t bits = reader.U8();
  reader.U8();  // unused
  const std::uint32_t width = reader.U32BE();
  const std::uint32_t height = reader.U32BE();
  if (reader.Failed() || channels == 0 || channels > kMaxChannels) return;
  image.Set("Components", std::to_string(channels));
  if (channels == 1 || channels == 3) image.Set("ColorType", channels == 1 ? "Y" : "RGB");
  if (bits != 0 && bits <= 32) image.Set("BitDepth", std::to_string(bits));
  if (width != 0 && width <= kMaxSide && height != 0 && height <= kMaxSide) {
    image.Set("Width", std::to_string(width));
    image.Set("Height", std::to_string(height));
  }
}

Match Recognise(Bytes head) { return HasAt(head, 0, kMagic) ? Match::Certain : Match::None; }

}  // namespace

extern const FormatParser kCineonFormat{
    .name = "Cineon", .recognise = Recognise, .analyse = Analyse, .signatureSize = 4};

}  // namespace vxa
