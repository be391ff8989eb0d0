// WebP: the RIFF chunks of a simple lossy (VP8) or lossless (VP8L) image, or of an extended one
// (VP8X: canvas size, alpha and animation flags, one ANMF chunk per frame, EXIF, XMP and ICCP
// chunks), and the tags of a LIST INFO chunk.
#include <algorithm>
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/riff/RiffChunks.h"
#include "formats/riff/RiffInfo.h"
#include "metadata/ExifReader.h"
#include "metadata/IccProfile.h"
#include "metadata/ImageMetadata.h"
#include "metadata/PhotoTags.h"

namespace vxa {

namespace {

// The most of a chunk's payload the parser looks at: an ANMF header (16 bytes), then its first
// sub-chunk's header and bitstream header.
constexpr std::size_t kPayloadPeek = 16 + kRiffChunkHeaderSize + 10;
// Frames of an animation are one chunk each; this bounds the walk over a hostile file.
constexpr std::size_t kMaxChunks = 1 << 16;
constexpr std::uint8_t kLosslessSignature = 0x2F;
constexpr std::uint8_t kAnimationFlag = 0x02;
constexpr std::uint8_t kAlphaFlag = 0x10;

Match Recognise(Bytes head) {
  return HasAt(head, 0, "RIFF") && HasAt(head, 8, "WEBP") ? Match::Certain : Match::None;
}

struct Bitstream {
  bool found = false;
  bool lossless = false;
  bool alpha = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The header of a VP8 or VP8L bitstream, given its chunk type and payload.
Bitstream ReadBitstream(std::string_view type, Bytes payload) {
  Bitstream bitstream;
  ByteReader reader(payload);
  if (type == "VP8 ") {
    reader.Skip(3);                                    // frame tag
    if (reader.U24BE() != 0x9D012A) return bitstream;  // the key frame's start code
    bitstream.width = reader.U16LE() & 0x3FFF;         // the top two bits are a scale
    bitstream.height = reader.U16LE() & 0x3FFF;
  } else if (type == "VP8L") {
    if (reader.U8() != kLosslessSignature) return bitstream;
    const std::uint32_t bits = reader.U32LE();
    bitstream.width = (bits & 0x3FFF) + 1;
    bitstream.height = ((bits >> 14) & 0x3FFF) + 1;
    bitstream.alpha = ((bits >> 28) & 1) != 0;
    bitstream.lossless = true;
  } else {
    return bitstream;
  }
  bitstream.found = !reader.Failed();
  return bitstream;
}

struct Image {
  bool extended = false;
  std::uint8_t flags = 0;
  std::uint32_t canvasWidth = 0;
  std::uint32_t canvasHeight = 0;
  bool alphaChunk = false;
  Bitstream first;  // the still image, or the first frame of an animation
  std::uint32_t frames = 0;
  bool complete = false;  // every chunk was walked
  // Where the EXIF and ICCP payloads lie in the file; a length of 0 when there is none.
  std::uint64_t exifOffset = 0;
  std::uint32_t exifLength = 0;
  std::uint64_t iccOffset = 0;
  std::uint32_t iccLength = 0;
  RiffInfo info;
  std::uint64_t xmpOffset = 0;
  std::uint32_t xmpLength = 0;
};

void ReadExtendedHeader(Bytes payload, Image& image) {
  ByteReader reader(payload);
  const std::uint8_t flags = reader.U8();
  reader.Skip(3);
  const std::uint32_t width = reader.U24LE() + 1;
  const std::uint32_t height = reader.U24LE() + 1;
  if (reader.Failed()) return;
  image.extended = true;
  image.flags = flags;
  image.canvasWidth = width;
  image.canvasHeight = height;
}

// An animation frame: its 16-byte header, then its bitstream (after an optional ALPH chunk, whose
// header alone is peeked at, so the bitstream of such a frame is not seen).
void ReadFrame(Bytes payload, Image& image) {
  ++image.frames;
  if (image.first.found) return;
  ByteReader reader(payload);
  reader.Skip(16);
  const std::string_view type = reader.Text(4);
  reader.Skip(4);
  if (!reader.Failed()) image.first = ReadBitstream(type, reader.Rest());
}

Image WalkChunks(Source& source) {
  Image image;
  image.complete = WalkRiffChunks(
      source, ChunkSizes::LittleEndian,
      [&](const RiffChunk& chunk) {
        const std::vector<std::uint8_t> payloadBytes = source.Read(
            chunk.body,
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size, kPayloadPeek)));
        const Bytes payload(payloadBytes);
        const std::uint32_t length = static_cast<std::uint32_t>(chunk.size);
        if (chunk.id == "VP8X") {
          ReadExtendedHeader(payload, image);
        } else if (chunk.id == "ALPH") {
          image.alphaChunk = true;
        } else if (chunk.id == "ANMF") {
          ReadFrame(payload, image);
        } else if (chunk.id == "EXIF" && image.exifLength == 0) {
          image.exifOffset = chunk.body;
          image.exifLength = length;
        } else if (chunk.id == "XMP " && image.xmpLength == 0) {
          image.xmpOffset = chunk.body;
          image.xmpLength = length;
        } else if (chunk.id == "ICCP" && image.iccLength == 0) {
          image.iccOffset = chunk.body;
          image.iccLength = length;
        } else if (chunk.id == "LIST") {
          ReadRiffInfoList(source, chunk.body, chunk.size, image.info);
        } else if ((chunk.id == "VP8 " || chunk.id == "VP8L") && !image.first.found) {
          image.first = ReadBitstream(chunk.id, payload);
        }
        return true;
      },
      kMaxChunks);
  return image;
}

// The EXIF payload is a TIFF structure; some writers keep JPEG's "Exif\0\0" before it. XMP fills
// what EXIF leaves.
void ReportMetadata(Source& source, const Image& image, ImageFields& fields,
                    GeneralFields& general) {
  if (image.iccLength != 0)
    SetIccProfile(fields, ReadIccDescription(source, image.iccOffset, image.iccLength));
  if (image.exifLength != 0) {
    const std::vector<std::uint8_t> start = source.Read(image.exifOffset, 6);
    const std::size_t prefix = HasAt(start, 0, std::string_view("Exif\0\0", 6)) ? 6 : 0;
    if (image.exifLength >= prefix)
      ReadExif(source, image.exifOffset + prefix, image.exifLength - prefix, fields, general);
  }
  PhotoMetadata photo;
  if (image.xmpLength != 0) photo.AddXmp(source, image.xmpOffset, image.xmpLength);
  photo.Report(fields, general);
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "WebP");
  ImageFields& fields = report.Add<Kind::Image>();
  fields.Set("Format", "WebP");

  const Image image = WalkChunks(source);
  ReportMetadata(source, image, fields, report.General());
  image.info.FillMissing(report.General());
  const Bitstream& first = image.first;
  if (image.extended) {
    fields.Set("Width", std::to_string(image.canvasWidth));
    fields.Set("Height", std::to_string(image.canvasHeight));
  } else if (first.found) {
    fields.Set("Width", std::to_string(first.width));
    fields.Set("Height", std::to_string(first.height));
  }
  if (!image.extended && !first.found) return;
  if (first.found) {
    fields.Set("CompressionMode", first.lossless ? "Lossless" : "Lossy");
    fields.Set("Compression", first.lossless ? "VP8L" : "VP8");
    fields.Set("BitDepth", "8");
  }
  const bool animated = image.extended && (image.flags & kAnimationFlag) != 0;
  const bool alpha =
      image.extended ? (image.flags & kAlphaFlag) != 0 || image.alphaChunk : first.alpha;
  fields.Set("Alpha", alpha ? "Yes" : "No");
  fields.Set("Animated", animated ? "Yes" : "No");
  // A frame count cut short by a truncation or the chunk bound would be wrong: not given.
  if (!animated)
    fields.Set("FrameCount", "1");
  else if (image.complete)
    fields.Set("FrameCount", std::to_string(image.frames));
}

}  // namespace

extern const FormatParser kWebPFormat{
    .name = "WebP", .recognise = Recognise, .analyse = Analyse, .signatureSize = 12};

}  // namespace vxa
