// JPEG XL: a bare codestream (FF 0A) or the ISO BMFF container around it ('JXL ' signature box,
// the codestream whole in 'jxlc' or in 'jxlp' parts, EXIF in an 'Exif' box). The codestream's
// size header and image metadata give the dimensions, bit depth, extra channels (alpha),
// animation, orientation and colour space.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/isobmff/IsoMediaBoxes.h"
#include "metadata/ExifReader.h"
#include "metadata/ImageMetadata.h"

namespace vxa {

namespace {

constexpr std::string_view kCodestreamSignature{"\xFF\x0A", 2};
constexpr std::string_view kContainerSignature{"\0\0\0\x0CJXL \x0D\x0A\x87\x0A", 12};
// The headers read here take some tens of bytes; extra channel names can add a few hundred.
constexpr std::size_t kHeaderPeek = 4096;
// Boxes of a container are few (signature, ftyp, metadata, codestream parts); this bounds the
// walk over a hostile file whose codestream is split into many parts.
constexpr int kMaxBoxes = 4096;
// Extra channels read, at most; the format allows 4097, real files have one or two. Past this
// the alpha channel and the colour encoding after the channels are not known.
constexpr std::uint32_t kMaxExtraChannels = 64;
constexpr std::uint32_t kAlphaChannel = 0;

// The container's signature box makes an ISO media file a JPEG XL image, for certain.
Match RecogniseContainer(Bytes head) {
  return HasAt(head, 0, kContainerSignature) ? Match::Certain : Match::None;
}

// The bare codestream's FF 0A is two bytes, confirmed by its header being read.
Match RecogniseCodestream(Bytes head) {
  return HasAt(head, 0, kCodestreamSignature) ? Match::Structural : Match::None;
}

// The codestream's bit order: least significant bit of each byte first. Reading past the end
// yields zeros and sets a sticky failure flag.
class LsbBitReader {
 public:
  explicit LsbBitReader(Bytes data) : data_(data) {}
  bool Failed() const { return failed_; }

  // The next `count` bits, 0 to 32.
  std::uint32_t Bits(unsigned count) {
    if (count > 32) {
      failed_ = true;
      return 0;
    }
    std::uint32_t value = 0;
    for (unsigned i = 0; i < count; ++i) {
      if (position_ >= data_.size() * 8) {
        failed_ = true;
        return 0;
      }
      value |= std::uint32_t{(data_[position_ / 8] >> (position_ % 8)) & 1u} << i;
      ++position_;
    }
    return value;
  }
  bool Bool() { return Bits(1) != 0; }

 private:
  Bytes data_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

// One of the four choices of a U32 field: a fixed value, or `bits` bits plus an offset.
struct Choice {
  std::uint32_t offset;
  unsigned bits;
};

// A U32 field: two selector bits pick one of four choices.
std::uint32_t U32(LsbBitReader& reader, Choice c0, Choice c1, Choice c2, Choice c3) {
  const Choice choices[] = {c0, c1, c2, c3};
  const Choice& choice = choices[reader.Bits(2)];
  return choice.offset + reader.Bits(choice.bits);
}

constexpr Choice Val(std::uint32_t value) { return {value, 0}; }
constexpr Choice BitsOffset(unsigned bits, std::uint32_t offset) { return {offset, bits}; }

std::uint32_t Enum(LsbBitReader& reader) {
  return U32(reader, Val(0), Val(1), BitsOffset(4, 2), BitsOffset(6, 18));
}

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The width from the height and one of seven fixed aspect ratios.
std::uint32_t WidthFromRatio(std::uint32_t ratio, std::uint32_t height) {
  static const std::uint64_t numerators[] = {1, 12, 4, 3, 16, 5, 2};
  static const std::uint64_t denominators[] = {1, 10, 3, 2, 9, 4, 1};
  return static_cast<std::uint32_t>(height * numerators[ratio - 1] / denominators[ratio - 1]);
}

// SizeHeader: small sizes in multiples of 8, others in 9 to 30 bits; the width may be a ratio.
Size ReadSizeHeader(LsbBitReader& reader) {
  const auto dimension = [&reader](bool div8) {
    if (div8) return (1 + reader.Bits(5)) * 8;
    return U32(reader, BitsOffset(9, 1), BitsOffset(13, 1), BitsOffset(18, 1), BitsOffset(30, 1));
  };
  Size size;
  const bool div8 = reader.Bool();
  size.height = dimension(div8);
  const std::uint32_t ratio = reader.Bits(3);
  size.width = ratio == 0 ? dimension(div8) : WidthFromRatio(ratio, size.height);
  return size;
}

void SkipPreviewHeader(LsbBitReader& reader) {
  const auto dimension = [&reader](bool div8) {
    if (div8)
      U32(reader, Val(16), Val(32), BitsOffset(5, 1), BitsOffset(9, 33));
    else
      U32(reader, BitsOffset(6, 1), BitsOffset(8, 65), BitsOffset(10, 321), BitsOffset(12, 1345));
  };
  const bool div8 = reader.Bool();
  dimension(div8);
  if (reader.Bits(3) == 0) dimension(div8);
}

void SkipAnimationHeader(LsbBitReader& reader) {
  U32(reader, Val(100), Val(1000), BitsOffset(10, 1), BitsOffset(30, 1));       // ticks per second
  U32(reader, Val(1), Val(1001), BitsOffset(8, 1), BitsOffset(10, 1));          // ... its divisor
  U32(reader, Val(0), BitsOffset(3, 0), BitsOffset(16, 0), BitsOffset(32, 0));  // loops
  reader.Bool();                                                                // time codes
}

struct BitDepth {
  bool floatingPoint = false;
  std::uint32_t bits = 8;
};

BitDepth ReadBitDepth(LsbBitReader& reader) {
  BitDepth depth;
  depth.floatingPoint = reader.Bool();
  if (!depth.floatingPoint) {
    depth.bits = U32(reader, Val(8), Val(10), Val(12), BitsOffset(6, 1));
  } else {
    depth.bits = U32(reader, Val(32), Val(16), Val(24), BitsOffset(6, 1));
    reader.Bits(4);  // exponent bits
  }
  return depth;
}

// ExtraChannelInfo; returns the channel's type (0: alpha).
std::uint32_t ReadExtraChannel(LsbBitReader& reader) {
  if (reader.Bool()) return kAlphaChannel;  // all default: an 8-bit alpha channel
  const std::uint32_t type = Enum(reader);
  ReadBitDepth(reader);
  U32(reader, Val(0), Val(3), Val(4), BitsOffset(3, 1));  // dimension shift
  const std::uint32_t nameLength =
      U32(reader, Val(0), BitsOffset(4, 0), BitsOffset(5, 16), BitsOffset(10, 48));
  for (std::uint32_t i = 0; i < nameLength && !reader.Failed(); ++i) reader.Bits(8);
  if (type == kAlphaChannel) reader.Bool();  // premultiplied
  if (type == 2) {                           // spot colour: four 16-bit floats
    for (int i = 0; i < 4; ++i) reader.Bits(16);
  }
  if (type == 5) U32(reader, Val(1), BitsOffset(2, 0), BitsOffset(4, 3), BitsOffset(8, 19));
  return type;
}

struct Header {
  Size size;
  BitDepth depth;
  std::uint32_t orientation = 1;
  bool animated = false;
  bool alpha = false;
  bool extraChannelsKnown = false;           // every extra channel was read
  std::optional<std::uint32_t> colourSpace;  // 0 RGB, 1 grey, 2 XYB, 3 unknown
};

// The signature, SizeHeader and ImageMetadata of a codestream; nothing when they are cut short.
std::optional<Header> ReadCodestreamHeader(Bytes codestream) {
  if (!HasAt(codestream, 0, kCodestreamSignature)) return std::nullopt;
  LsbBitReader reader(codestream.subspan(2));
  Header header;
  header.size = ReadSizeHeader(reader);
  if (reader.Failed()) return std::nullopt;
  if (reader.Bool()) {  // all default: 8-bit, no extra channel, a still sRGB image
    header.extraChannelsKnown = true;
    header.colourSpace = 0;
    return header;
  }
  if (reader.Bool()) {  // extra fields
    header.orientation = 1 + reader.Bits(3);
    if (reader.Bool()) ReadSizeHeader(reader);  // intrinsic size
    if (reader.Bool()) SkipPreviewHeader(reader);
    header.animated = reader.Bool();
    if (header.animated) SkipAnimationHeader(reader);
  }
  header.depth = ReadBitDepth(reader);
  if (reader.Failed()) return std::nullopt;
  reader.Bool();  // 16-bit buffers suffice
  const std::uint32_t extraChannels =
      U32(reader, Val(0), Val(1), BitsOffset(4, 2), BitsOffset(12, 1));
  if (extraChannels > kMaxExtraChannels) return header;
  for (std::uint32_t i = 0; i < extraChannels; ++i)
    header.alpha |= ReadExtraChannel(reader) == kAlphaChannel;
  if (reader.Failed()) return header;
  header.extraChannelsKnown = true;
  reader.Bool();        // XYB-encoded
  if (reader.Bool()) {  // colour encoding all default: sRGB
    header.colourSpace = 0;
  } else {
    reader.Bool();  // an ICC profile follows
    header.colourSpace = Enum(reader);
  }
  if (reader.Failed()) header.colourSpace.reset();
  return header;
}

struct Container {
  std::vector<std::uint8_t> codestreamStart;  // the first bytes of the codestream
  std::uint64_t exifOffset = 0;               // of the Exif box's payload; 0 when none
  std::uint64_t exifLength = 0;
};

// Walks the container's boxes: the codestream's first bytes from jxlc or the jxlp parts in
// order, and where the Exif box lies.
Container WalkBoxes(Source& source) {
  Container container;
  iso::FileBoxWalk walk(source, kContainerSignature.size(), source.Size());
  iso::FileBox box;
  for (int boxes = 0; boxes < kMaxBoxes && walk.Next(box); ++boxes) {
    const std::uint64_t length = box.PayloadSize();
    const std::size_t room = kHeaderPeek - container.codestreamStart.size();
    const auto append = [&](std::uint64_t from, std::uint64_t count) {
      const std::vector<std::uint8_t> part =
          source.Read(from, static_cast<std::size_t>(std::min<std::uint64_t>(count, room)));
      container.codestreamStart.insert(container.codestreamStart.end(), part.begin(), part.end());
    };
    if (box.Type() == iso::Type("jxlc") && container.codestreamStart.empty()) {
      append(box.payload, length);
    } else if (box.Type() == iso::Type("jxlp") && length >= 4 && room > 0) {
      append(box.payload + 4, length - 4);  // after the part's index
    } else if (box.Type() == iso::Type("Exif") && container.exifOffset == 0 && length >= 4) {
      container.exifOffset = box.payload;
      container.exifLength = length;
    }
  }
  return container;
}

// The Exif box: the offset of the TIFF header within what follows, then the EXIF block.
void ReadExifBox(Source& source, const Container& container, ImageFields& image,
                 GeneralFields& general) {
  const std::vector<std::uint8_t> start = source.Read(container.exifOffset, 4);
  ByteReader reader(start);
  const std::uint32_t skip = reader.U32BE();
  if (reader.Failed() || container.exifLength - 4 < skip) return;
  ReadExif(source, container.exifOffset + 4 + skip, container.exifLength - 4 - skip, image,
           general);
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "JPEG XL");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "JPEG XL");

  std::optional<Header> header;
  if (HasAt(source.Prefix(kCodestreamSignature.size()), 0, kCodestreamSignature)) {
    header = ReadCodestreamHeader(source.Prefix(kHeaderPeek));
  } else {
    const Container container = WalkBoxes(source);
    header = ReadCodestreamHeader(container.codestreamStart);
    if (container.exifOffset != 0) ReadExifBox(source, container, image, report.General());
  }
  if (!header) return;
  image.Set("Width", std::to_string(header->size.width));
  image.Set("Height", std::to_string(header->size.height));
  image.Set("BitDepth", std::to_string(header->depth.bits));
  if (header->extraChannelsKnown) image.Set("Alpha", header->alpha ? "Yes" : "No");
  image.Set("Animated", header->animated ? "Yes" : "No");
  // The codestream's orientation is the one decoders apply, over EXIF's when both are given.
  if (header->orientation != 1)
    image.Set("Orientation", OrientationName(static_cast<int>(header->orientation)));
  if (header->colourSpace == 0u) image.Set("ColorType", header->alpha ? "RGBA" : "RGB");
  if (header->colourSpace == 1u)
    image.Set("ColorType", header->alpha ? "Greyscale with alpha" : "Greyscale");
}

}  // namespace

extern const FormatParser kIsoMediaFormat;

extern const FormatParser kJpegXlFormat{.name = "JPEG XL",
                                        .recognise = RecogniseContainer,
                                        .analyse = Analyse,
                                        .signatureSize = kContainerSignature.size(),
                                        .refines = &kIsoMediaFormat};

extern const FormatParser kJpegXlCodestreamFormat{.name = "JPEG XL codestream",
                                                  .recognise = RecogniseCodestream,
                                                  .analyse = Analyse,
                                                  .signatureSize = kCodestreamSignature.size(),
                                                  .strongest = Match::Structural};

}  // namespace vxa
