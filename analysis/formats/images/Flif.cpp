// FLIF (Free Lossless Image Format): "FLIF", a byte of interlacing and animation (its high
// nibble: '3' still, '4' still interlaced, '5' and '6' animated) and the channels (its low
// nibble), the bytes per channel ('1' 8-bit, '2' 16-bit), then width less one, height less one
// and for an animation the frames less two, as varints (7 bits a byte, the high bit set on all
// but the last).
#include <optional>
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

constexpr std::size_t kReadSize = 6 + 15;
constexpr int kMaxVarintBytes = 5;  // a 32-bit number

std::optional<std::uint64_t> Varint(ByteReader& reader) {
  std::uint64_t value = 0;
  for (int i = 0; i < kMaxVarintBytes; ++i) {
    const std::uint8_t byte = reader.U8();
    if (reader.Failed()) return std::nullopt;
    value = value << 7 | (byte & 0x7F);
    if ((byte & 0x80) == 0) return value;
  }
  return std::nullopt;
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "FLIF");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "FLIF");
  ByteReader reader(source.Prefix(kReadSize));
  reader.Skip(4);
  const std::uint8_t kind = reader.U8();
  const std::uint8_t depth = reader.U8();
  const std::optional<std::uint64_t> width = Varint(reader);
  const std::optional<std::uint64_t> height = Varint(reader);
  if (reader.Failed()) return;
  const int mode = kind >> 4;
  const int channels = kind & 0x0F;
  const bool animated = mode == 5 || mode == 6;
  if (mode < 3 || mode > 6) return;
  image.Set("Interlacement", mode == 4 || mode == 6 ? "Interlaced" : "Progressive");
  image.Set("Animated", animated ? "Yes" : "No");
  if (animated) {
    if (const std::optional<std::uint64_t> frames = Varint(reader))
      image.Set("FrameCount", std::to_string(*frames + 2));
  }
  if (width && height) {
    image.Set("Width", std::to_string(*width + 1));
    image.Set("Height", std::to_string(*height + 1));
  }
  if (depth == '1' || depth == '2') image.Set("BitDepth", depth == '1' ? "8" : "16");
  if (channels == 1 || channels == 3 || channels == 4) {
    image.Set("Components", std::to_string(channels));
    image.Set("ColorType", channels == 1 ? "Greyscale" : channels == 3 ? "RGB" : "RGBA");
    image.Set("Alpha", channels == 4 ? "Yes" : "No");
  }
  image.Set("CompressionMode", "Lossless");
}

Match Recognise(Bytes head) { return HasAt(head, 0, "FLIF") ? Match::Certain : Match::None; }

}  // namespace

extern const FormatParser kFlifFormat{
    .name = "FLIF", .recognise = Recognise, .analyse = Analyse, .signatureSize = 4};

}  // namespace vxa
