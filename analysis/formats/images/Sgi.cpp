// SGI image (RGB, BW): a 512-byte big-endian header: magic 474, storage (verbatim or RLE), bytes
// per channel, dimension, width, height and channels, the pixel range and the image's name.
#include <string>

#include "formats/FormatParser.h"

namespace vxa {

namespace {

// Twelve bytes cover every field ReadHeader takes: the magic (2), storage (1), bytes per channel
// (1), then dimension, width, height and channels at 2 each. Both Recognise and the parser's
// signatureSize rely on this size.
constexpr std::size_t kHeaderSize = 12;
constexpr std::uint16_t kMagic = 474;

struct Header {
  std::uint8_t storage = 0;
  std::uint8_t bytesPerChannel = 0;
  std::uint16_t dimension = 0;
  std::uint16_t width = 0, height = 0, channels = 0;
};

// Reads the fields in header order, big-endian. A head shorter than 12 bytes leaves the reader
// failed and gives false. Height and channels are not checked here, so Analyse must cope with zero
// in either.
bool ReadHeader(Bytes head, Header& header) {
  ByteReader reader(head);
  // A wrong magic returns at once, leaving the rest of `header` at its defaults.
  if (reader.U16BE() != kMagic) return false;
  header.storage = reader.U8();
  header.bytesPerChannel = reader.U8();
  header.dimension = reader.U16BE();
  header.width = reader.U16BE();
  header.height = reader.U16BE();
  header.channels = reader.U16BE();
  return !reader.Failed() && header.storage <= 1 &&
         (header.bytesPerChannel == 1 || header.bytesPerChannel == 2) && header.dimension >= 1 &&
         header.dimension <= 3 && header.width != 0;
}

// Gives null for any count outside 1 to 4; Analyse then sets neither ColorType nor Alpha.
const char* ColorTypeOf(std::uint16_t channels) {
  switch (channels) {
    case 1:
      return "Greyscale";
    case 2:
      return "Greyscale with alpha";
    case 3:
      return "RGB";
    case 4:
      return "RGBA";
    default:
      return nullptr;
  }
}

// The format fields are set before the header is read, so a file whose header fails still reports
// SGI.
void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "SGI");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "SGI");
  Header header;
  if (!ReadHeader(source.Prefix(kHeaderSize), header)) return;
  // One dimension: a single row; two: one channel.
  const std::uint16_t height = header.dimension == 1 ? 1 : header.height;
  // Only a three-dimensional image uses the header's channel count. For example, dimension 2 with
  // channels 3 gives 1, reported as Greyscale.
  const std::uint16_t channels = header.dimension == 3 ? header.channels : 1;
  image.Set("Width", std::to_string(header.width));
  // Zero is possible only for dimension 2 or 3 with a zero height field; the field is then left
  // out.
  if (height != 0) image.Set("Height", std::to_string(height));
  // ReadHeader admits only 1 or 2 bytes per channel, so this is 8 or 16.
  image.Set("BitDepth", std::to_string(header.bytesPerChannel * 8));
  if (channels != 0) image.Set("Components", std::to_string(channels));
  if (const char* colorType = ColorTypeOf(channels)) {
    image.Set("ColorType", colorType);
    image.Set("Alpha", channels == 2 || channels == 4 ? "Yes" : "No");
  }
  image.Set("Compression", header.storage == 1 ? "RLE" : "None");
}

// A two-byte magic number: the header's fields confirm it.
Match Recognise(Bytes head) {
  Header header;
  return ReadHeader(head, header) ? Match::Structural : Match::None;
}

}  // namespace

// Recognise receives kHeaderSize bytes, and a structural match is the most this parser claims.
extern const FormatParser kSgiFormat{.name = "SGI",
                                     .recognise = Recognise,
                                     .analyse = Analyse,
                                     .signatureSize = kHeaderSize,
                                     .strongest = Match::Structural};

}  // namespace vxa
