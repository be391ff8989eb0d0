/*
 * Reads the main header at the start of a JPEG 2000 codestream, which must open with SOC and then
 * SIZ, into a Jpeg2000Codestream. It then walks the later marker segments until it meets COD, SOT,
 * a byte that is no marker, the data's end or the segment cap. If SIZ does not read, the whole
 * result is dropped; a COD that does not read only leaves `coded` false. SetJpeg2000Fields then
 * writes SIZ fields always and COD fields only when `coded` is set.
 */
#include "codecs/Jpeg2000.h"

#include <string>

namespace vxa::codec {

namespace {

constexpr std::uint16_t kSoc = 0xFF4F;
constexpr std::uint16_t kSiz = 0xFF51;
constexpr std::uint16_t kCod = 0xFF52;
constexpr std::uint16_t kSot = 0xFF90;  // the first tile: the main header has ended
// The standard allows 16384 components and sample depths of 1 to 38 bits.
constexpr std::uint16_t kMaxComponents = 16384;
constexpr std::uint8_t kMaxBitDepth = 38;
// Main-header segments before COD: a few (CAP, COM, QCD...); this bounds a header of empty ones.
constexpr int kMaxSegments = 256;
// The five progression orders, LRCP to CPRL.
constexpr std::uint8_t kProgressionOrders = 5;
// Levels of wavelet decomposition allowed by the standard.
constexpr std::uint8_t kMaxLevels = 32;

bool ReadSiz(ByteReader& reader, Jpeg2000Codestream& codestream) {
  const std::uint16_t length = reader.U16BE();
  // The sub-reader confines every SIZ read to the segment's declared length; a length below 2
  // gives an empty sub-reader, so the first read fails and Failed() rejects it below.
  ByteReader siz = reader.Sub(length >= 2 ? length - 2 : 0);
  codestream.capabilities = siz.U16BE();
  const std::uint32_t xSize = siz.U32BE();
  const std::uint32_t ySize = siz.U32BE();
  const std::uint32_t xOffset = siz.U32BE();
  const std::uint32_t yOffset = siz.U32BE();
  siz.Skip(16);  // tile size and tile offset
  codestream.components = siz.U16BE();
  const std::uint8_t depth = siz.U8();
  // Offsets at or past the sizes are rejected, so width and height are at least 1. The depth byte
  // keeps the depth less one in its low seven bits and signedness in the top bit: 0x87 gives 8-bit
  // signed samples, and any low value above 37 passes 38 and is refused.
  if (siz.Failed() || xOffset >= xSize || yOffset >= ySize || codestream.components == 0 ||
      codestream.components > kMaxComponents || (depth & 0x7F) + 1 > kMaxBitDepth)
    return false;
  codestream.width = xSize - xOffset;
  codestream.height = ySize - yOffset;
  codestream.bitDepth = static_cast<std::uint8_t>((depth & 0x7F) + 1);
  codestream.signedSamples = (depth & 0x80) != 0;
  // Rsiz bit 14 (0x4000) marks a High Throughput codestream.
  codestream.highThroughput = (codestream.capabilities & 0x4000) != 0;
  return true;
}

// The segment is taken by value and fields are written only after every check passes, so a short
// or out-of-range COD leaves `coded` false and the rest untouched.
void ReadCod(ByteReader segment, Jpeg2000Codestream& codestream) {
  segment.U8();  // Scod: precincts, SOP and EPH markers
  const std::uint8_t progression = segment.U8();
  const std::uint16_t layers = segment.U16BE();
  segment.U8();  // multiple component transform
  const std::uint8_t levels = segment.U8();
  segment.Skip(3);  // code-block width, height and style
  const std::uint8_t transform = segment.U8();
  // The progression check also keeps the kProgressions index in SetJpeg2000Fields within its five
  // entries.
  if (segment.Failed() || progression >= kProgressionOrders || levels > kMaxLevels || transform > 1)
    return;
  codestream.coded = true;
  codestream.progression = progression;
  codestream.layers = layers;
  codestream.levels = levels;
  codestream.reversible = transform == 1;
}

}  // namespace

std::optional<Jpeg2000Codestream> ReadJpeg2000Codestream(Bytes bytes) {
  ByteReader reader(bytes);
  if (reader.U16BE() != kSoc || reader.U16BE() != kSiz) return std::nullopt;
  Jpeg2000Codestream codestream;
  if (!ReadSiz(reader, codestream)) return std::nullopt;
  // Each pass needs four bytes, a marker and a length; kMaxSegments bounds the walk over a header
  // of many small segments.
  for (int segments = 0; segments < kMaxSegments && reader.Has(4); ++segments) {
    const std::uint16_t marker = reader.U16BE();
    if (marker == kSot || (marker >> 8) != 0xFF) break;
    const std::uint16_t length = reader.U16BE();
    if (length < 2) break;
    // Sub also moves `reader` past the segment; a length reaching past the data leaves `reader`
    // failed, and the walk stops without reading a COD.
    ByteReader segment = reader.Sub(length - 2);
    if (reader.Failed()) break;
    if (marker == kCod) {
      ReadCod(segment, codestream);
      // Only the first COD is read; later segments are not looked at.
      break;
    }
  }
  // A codestream whose COD is absent or unreadable is still returned, with `coded` false.
  return codestream;
}

void SetJpeg2000Fields(const Jpeg2000Codestream& codestream, ImageFields& image) {
  static constexpr const char* kProgressions[kProgressionOrders] = {"LRCP", "RLCP", "RPCL", "PCRL",
                                                                    "CPRL"};
  image.Set("Width", std::to_string(codestream.width));
  image.Set("Height", std::to_string(codestream.height));
  image.Set("Components", std::to_string(codestream.components));
  image.Set("BitDepth", std::to_string(codestream.bitDepth));
  if (codestream.highThroughput) image.Set("FormatProfile", "High Throughput");
  // The fields below come from COD, so a header without one reports only size, components, depth
  // and profile.
  if (!codestream.coded) return;
  image.Set("Compression", codestream.reversible ? "Wavelet 5/3" : "Wavelet 9/7");
  image.Set("CompressionMode", codestream.reversible ? "Lossless" : "Lossy");
  image.Set("ProgressionOrder", kProgressions[codestream.progression]);
  image.Set("DecompositionLevels", std::to_string(codestream.levels));
}

// Codes 2, 5 to 8, 10 and any above 24 have no name here and give null.
const char* Jpeg2000ColourSpaceName(std::uint32_t code) {
  switch (code) {
    case 0:
      return "Bi-level";
    case 1:
      return "YCbCr(1)";
    case 3:
      return "YCbCr(2)";
    case 4:
      return "YCbCr(3)";
    case 9:
      return "PhotoYCC";
    case 11:
      return "CMY";
    case 12:
      return "CMYK";
    case 13:
      return "YCCK";
    case 14:
      return "CIELab";
    case 15:
      return "Bi-level(2)";
    case 16:
      return "sRGB";
    case 17:
      return "Greyscale";
    case 18:
      return "sYCC";
    case 19:
      return "CIEJab";
    case 20:
      return "e-sRGB";
    case 21:
      return "ROMM-RGB";
    case 22:
      return "YPbPr(1125/60)";
    case 23:
      return "YPbPr(1250/50)";
    case 24:
      return "e-sYCC";
    default:
      return nullptr;
  }
}

}  // namespace vxa::codec
