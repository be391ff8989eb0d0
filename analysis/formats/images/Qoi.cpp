// QOI ("Quite OK Image"): a 14-byte header of "qoif", width and height, channels (3 or 4) and
// colour space (0: sRGB with linear alpha, 1: all channels linear).
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

constexpr std::size_t kHeaderSize = 14;

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "QOI");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "QOI");
  ByteReader reader(source.Prefix(kHeaderSize));
  reader.Skip(4);
  const std::uint32_t width = reader.U32BE();
  const std::uint32_t height = reader.U32BE();
  const std::uint8_t channels = reader.U8();
  const std::uint8_t colourSpace = reader.U8();
  if (reader.Failed()) return;
  image.Set("Width", std::to_string(width));
  image.Set("Height", std::to_string(height));
  if (channels == 3 || channels == 4) {
    image.Set("BitDepth", "8");
    image.Set("Components", std::to_string(channels));
    image.Set("ColorType", channels == 4 ? "RGBA" : "RGB");
    image.Set("Alpha", channels == 4 ? "Yes" : "No");
  }
  if (colourSpace <= 1) image.Set("ColorSpace", colourSpace == 0 ? "sRGB" : "Linear");
  image.Set("Compression", "QOI");
  image.Set("CompressionMode", "Lossless");
}

Match Recognise(Bytes head) { return HasAt(head, 0, "qoif") ? Match::Certain : Match::None; }

}  // namespace

extern const FormatParser kQoiFormat{
    .name = "QOI", .recognise = Recognise, .analyse = Analyse, .signatureSize = 4};

}  // namespace vxa
