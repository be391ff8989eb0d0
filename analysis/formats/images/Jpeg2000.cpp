// JPEG 2000: the JP2, JPX and JPH files of boxes (the signature box, ftyp, the jp2h header box
// with ihdr, colr and res, the jp2c codestream box), and bare J2K/J2C codestreams. The image's
// size, components and depth come from ihdr, else from the codestream's SIZ; its progression and
// wavelet from COD; EXIF, XMP and IPTC from their boxes. Boxes are walked by their headers; of the
// codestream only the main header's start is read.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "codecs/Jpeg2000.h"
#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/isobmff/IsoMediaBoxes.h"
#include "metadata/ExifReader.h"
#include "metadata/IccProfile.h"
#include "metadata/ImageMetadata.h"
#include "metadata/PhotoTags.h"

namespace vxa {

namespace {

constexpr std::string_view kSignatureBox{"\0\0\0\x0CjP  \r\n\x87\n", 12};
constexpr std::string_view kCodestreamStart{"\xFF\x4F\xFF\x51", 4};
// Top-level boxes looked at: a JP2 has a handful, a JPX some dozens (fragment tables, labels).
constexpr int kMaxTopLevelBoxes = 256;
// Boxes inside jp2h and res: ihdr, bpcc, a few colr, pclr, cmap, cdef, res.
constexpr int kMaxHeaderBoxes = 64;
// The start of a codestream read for its main header: SIZ and COD take some dozens of bytes, a
// comment or many components can push COD further.
constexpr std::size_t kCodestreamHeadSize = 4u << 10;
constexpr std::size_t kMaxCodestreamHeadSize = 64u << 10;
// Largest EXIF box read: what a JPEG's APP1 segment can hold, as cameras write the same block.
constexpr std::uint64_t kMaxExifSize = 64u << 10;
// The UUID of the box that holds EXIF ("JpgTiffExif->JP2").
constexpr std::array<std::uint8_t, iso::kUserTypeSize> kExifUuid = {
    'J', 'p', 'g', 'T', 'i', 'f', 'f', 'E', 'x', 'i', 'f', '-', '>', 'J', 'P', '2'};
// The UUID of the box that holds IPTC-IIM datasets, 33C7A4D2-B81D-4723-A0BA-F1A3E097AD38.
constexpr std::array<std::uint8_t, iso::kUserTypeSize> kIptcUuid = {
    0x33, 0xC7, 0xA4, 0xD2, 0xB8, 0x1D, 0x47, 0x23, 0xA0, 0xBA, 0xF1, 0xA3, 0xE0, 0x97, 0xAD, 0x38};
// The UUID of the box that holds an XMP packet, BE7ACFCB-97A9-42E8-9C71-999491E3AFAC.
constexpr std::array<std::uint8_t, iso::kUserTypeSize> kXmpUuid = {
    0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8, 0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};

using iso::FileBox;
using iso::Type;

// Calls `found(box)` for each box from `offset` to `end`, at most `limit` of them.
template <typename Found>
void WalkBoxes(Source& source, std::uint64_t offset, std::uint64_t end, int limit, Found found) {
  iso::FileBoxWalk walk(source, offset, end);
  FileBox box;
  for (int count = 0; count < limit && walk.Next(box); ++count) found(box);
}

std::vector<std::uint8_t> ReadBox(Source& source, const FileBox& box, std::size_t limit) {
  return source.Read(box.payload,
                     static_cast<std::size_t>(std::min<std::uint64_t>(box.PayloadSize(), limit)));
}

// ihdr: height, width, components, bits per component (255: they differ), compression type (7).
struct ImageHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t components = 0;
  std::uint8_t bitDepth = 0;  // 0 when the components differ
};

std::optional<ImageHeader> ReadImageHeader(Bytes payload) {
  ByteReader reader(payload);
  ImageHeader header;
  header.height = reader.U32BE();
  header.width = reader.U32BE();
  header.components = reader.U16BE();
  const std::uint8_t bits = reader.U8();
  if (reader.Failed() || header.width == 0 || header.height == 0 || header.components == 0)
    return std::nullopt;
  header.bitDepth = bits == 0xFF ? 0 : static_cast<std::uint8_t>((bits & 0x7F) + 1);
  return header;
}

// colr: method 1 names a colour space, 2 and 3 embed an ICC profile; the first colr counts.
void ReadColour(Source& source, const FileBox& box, ImageFields& image) {
  const std::vector<std::uint8_t> bytes = ReadBox(source, box, 7);
  ByteReader reader(bytes);
  const std::uint8_t method = reader.U8();
  reader.Skip(2);  // precedence, approximation
  if (reader.Failed()) return;
  if (method == 1) {
    const std::uint32_t code = reader.U32BE();
    if (reader.Failed()) return;
    if (const char* name = codec::Jpeg2000ColourSpaceName(code)) {
      image.Set("ColorType", name);
      SetColorSpaceUnlessProfiled(image, name);
    }
  } else if (method == 2 || method == 3) {
    SetIccProfile(image, ReadIccDescription(source, box.payload + 3, box.PayloadSize() - 3));
  }
}

// res: resd (display) over resc (capture), each a vertical and a horizontal grid resolution in
// pixels per metre, as numerator, denominator and a power of ten.
void ReadResolution(Source& source, const FileBox& res, ImageFields& image) {
  std::optional<std::pair<double, double>> capture, display;
  WalkBoxes(source, res.payload, res.end, kMaxHeaderBoxes, [&](const FileBox& box) {
    if (box.Type() != Type("resc") && box.Type() != Type("resd")) return;
    const std::vector<std::uint8_t> bytes = ReadBox(source, box, 10);
    ByteReader reader(bytes);
    const double vn = reader.U16BE(), vd = reader.U16BE(), hn = reader.U16BE(), hd = reader.U16BE();
    const auto ve = static_cast<std::int8_t>(reader.U8());
    const auto he = static_cast<std::int8_t>(reader.U8());
    if (reader.Failed() || vd == 0 || hd == 0) return;
    const std::pair<double, double> perMetre{hn / hd * std::pow(10.0, he),
                                             vn / vd * std::pow(10.0, ve)};
    (box.Type() == Type("resd") ? display : capture) = perMetre;
  });
  if (const auto& chosen = display ? display : capture)
    SetResolution(image, chosen->first * kMetresPerInch, chosen->second * kMetresPerInch);
}

void ReadHeaderBox(Source& source, const FileBox& jp2h, ImageFields& image) {
  bool colourRead = false;
  WalkBoxes(source, jp2h.payload, jp2h.end, kMaxHeaderBoxes, [&](const FileBox& box) {
    if (box.Type() == Type("ihdr")) {
      if (const auto header = ReadImageHeader(ReadBox(source, box, 14))) {
        image.Set("Width", std::to_string(header->width));
        image.Set("Height", std::to_string(header->height));
        image.Set("Components", std::to_string(header->components));
        if (header->bitDepth != 0) image.Set("BitDepth", std::to_string(header->bitDepth));
      }
    } else if (box.Type() == Type("colr") && !colourRead) {
      colourRead = true;
      ReadColour(source, box, image);
    } else if (box.Type() == Type("res ")) {
      ReadResolution(source, box, image);
    }
  });
}

// The codestream's main header from `offset`: its fields fill what the header boxes left unset.
void ReadCodestream(Source& source, std::uint64_t offset, std::uint64_t length,
                    ImageFields& image) {
  const auto read = [&](std::size_t size) {
    return source.Read(offset, static_cast<std::size_t>(std::min<std::uint64_t>(length, size)));
  };
  std::vector<std::uint8_t> bytes = read(kCodestreamHeadSize);
  std::optional<codec::Jpeg2000Codestream> codestream = codec::ReadJpeg2000Codestream(bytes);
  if (codestream && !codestream->coded && bytes.size() == kCodestreamHeadSize)
    codestream = codec::ReadJpeg2000Codestream(read(kMaxCodestreamHeadSize));
  if (!codestream) return;
  ImageFields fromCodestream;
  codec::SetJpeg2000Fields(*codestream, fromCodestream);
  image.SetAll(fromCodestream, StreamFields::Merge::KeepExisting);
}

void ReadUuidBox(Source& source, const FileBox& box, MediaReport& report, ImageFields& image,
                 PhotoMetadata& photo) {
  if (box.header.IsUuid(kXmpUuid) && box.PayloadSize() > 0)
    photo.AddXmp(source, box.payload, box.PayloadSize());
  if (box.header.IsUuid(kIptcUuid) && box.PayloadSize() > 0)
    photo.AddIptc(source, box.payload, box.PayloadSize());
  if (!box.header.IsUuid(kExifUuid)) return;
  const std::uint64_t skip =
      HasAt(ReadBox(source, box, 6), 0, std::string_view("Exif\0\0", 6)) ? 6 : 0;
  if (box.PayloadSize() <= skip) return;
  ReadExif(source, box.payload + skip, std::min(box.PayloadSize() - skip, kMaxExifSize), image,
           report.General());
}

const char* BrandProfile(std::uint32_t brand) {
  switch (brand) {
    case Type("jp2 "):
      return "JP2";
    case Type("jpx "):
      return "JPX";
    case Type("jph "):
      return "JPH";
    default:
      return nullptr;
  }
}

void AnalyseBoxes(Source& source, MediaReport& report) {
  report.General().Set("Format", "JPEG 2000");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "JPEG 2000");
  bool codestreamRead = false;
  PhotoMetadata photo;
  WalkBoxes(source, 0, source.Size(), kMaxTopLevelBoxes, [&](const FileBox& box) {
    if (box.Type() == Type("ftyp")) {
      const std::vector<std::uint8_t> bytes = ReadBox(source, box, 4);
      const std::uint32_t brand = ByteReader(bytes).U32BE();
      if (bytes.size() == 4) {
        report.General().Set("CodecID", std::string(bytes.begin(), bytes.end()));
        if (const char* profile = BrandProfile(brand))
          report.General().Set("FormatProfile", profile);
      }
    } else if (box.Type() == Type("jp2h")) {
      ReadHeaderBox(source, box, image);
    } else if (box.Type() == Type("jp2c") && !codestreamRead) {
      codestreamRead = true;
      ReadCodestream(source, box.payload, box.PayloadSize(), image);
    } else if (box.Type() == Type("uuid")) {
      ReadUuidBox(source, box, report, image, photo);
    } else if (box.Type() == Type("xml ")) {
      photo.AddXmp(source, box.payload, box.PayloadSize());
    }
  });
  // After the walk, as the EXIF box may come after them: XMP and IPTC fill what EXIF leaves.
  photo.Report(image, report.General());
}

void AnalyseCodestream(Source& source, MediaReport& report) {
  report.General().Set("Format", "JPEG 2000");
  report.General().Set("FormatProfile", "Codestream");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "JPEG 2000");
  ReadCodestream(source, 0, source.Size(), image);
}

Match RecogniseBoxes(Bytes head) {
  return HasAt(head, 0, kSignatureBox) ? Match::Certain : Match::None;
}

// SOC followed by SIZ.
Match RecogniseCodestream(Bytes head) {
  return HasAt(head, 0, kCodestreamStart) ? Match::Certain : Match::None;
}

}  // namespace

extern const FormatParser kIsoMediaFormat;

// A file of boxes, the ISO media file its signature box makes a JPEG 2000 image.
extern const FormatParser kJpeg2000Format{.name = "JPEG 2000",
                                          .recognise = RecogniseBoxes,
                                          .analyse = AnalyseBoxes,
                                          .signatureSize = kSignatureBox.size(),
                                          .refines = &kIsoMediaFormat};

extern const FormatParser kJpeg2000CodestreamFormat{.name = "JPEG 2000 codestream",
                                                    .recognise = RecogniseCodestream,
                                                    .analyse = AnalyseCodestream,
                                                    .signatureSize = kCodestreamStart.size()};

}  // namespace vxa
