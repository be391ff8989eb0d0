// PNG (and animated PNG): the IHDR header, then the chunks for transparency (tRNS), animation
// (acTL), resolution (pHYs), the ICC profile (iCCP), EXIF (eXIf), text (tEXt, zTXt, iTXt), XMP
// (iTXt "XML:com.adobe.xmp") and IPTC (the "Raw profile type iptc" text).
#include <algorithm>
#include <optional>
#include <string>

#include "core/Inflate.h"
#include "core/Signature.h"
#include "core/TextCodec.h"
#include "formats/FormatParser.h"
#include "metadata/ExifReader.h"
#include "metadata/IccProfile.h"
#include "metadata/ImageMetadata.h"
#include "metadata/PhotoTags.h"
#include "metadata/Xmp.h"

namespace vxa {

namespace {

constexpr std::size_t kSignatureSize = 8;
constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kChunkCrcSize = 4;
constexpr std::size_t kIhdrSize = 13;
// PNG limits chunk lengths and dimensions to 2^31 - 1.
constexpr std::uint32_t kMaxPngValue = 0x7FFFFFFF;
// Text chunks may follow the image data, so the walk steps over every IDAT chunk to IEND; a large
// image holds some thousands of them. This bounds the walk over a hostile file.
constexpr int kMaxChunks = 1 << 16;
// A text value is a line or a paragraph: this much of a text chunk is read, and a compressed one
// inflates into this much at most (a chunk that inflates to gigabytes stops here).
constexpr std::size_t kMaxTextBytes = 64u << 10;
// Compressed text and profiles read from the file, at most; real ones are a few KB.
constexpr std::size_t kMaxCompressedBytes = 256u << 10;
// An ICC profile inflates into this much at most; its description lies near its start.
constexpr std::size_t kMaxIccProfileSize = 256u << 10;
constexpr std::size_t kMaxKeywordSize = 79;
// ImageMagick and GIMP store EXIF as hexadecimal text ("Raw profile type exif"); it inflates into
// this much at most, half of it EXIF.
constexpr std::size_t kMaxRawProfileText = 256u << 10;

Match Recognise(Bytes head) {
  return HasAt(head, 0, "\x89PNG\r\n\x1a\n") ? Match::Certain : Match::None;
}

const char* ColorTypeName(std::uint8_t colorType) {
  switch (colorType) {
    case 0:
      return "Greyscale";
    case 2:
      return "RGB";
    case 3:
      return "Palette";
    case 4:
      return "Greyscale with alpha";
    case 6:
      return "RGBA";
    default:
      return nullptr;
  }
}

bool ValidBitDepth(std::uint8_t colorType, std::uint8_t bitDepth) {
  switch (colorType) {
    case 0:
      return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    case 3:
      return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    case 2:
    case 4:
    case 6:
      return bitDepth == 8 || bitDepth == 16;
    default:
      return false;
  }
}

struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bitDepth = 0;
  std::uint8_t colorType = 0;
  std::uint8_t compression = 0;
  std::uint8_t interlace = 0;
};

// The IHDR chunk's data; false when it is malformed. It should come first, but writers that put
// another chunk before it are read as readers do.
bool ReadHeader(Bytes data, Header& header) {
  ByteReader reader(data);
  if (data.size() != kIhdrSize) return false;
  Header read;
  read.width = reader.U32BE();
  read.height = reader.U32BE();
  read.bitDepth = reader.U8();
  read.colorType = reader.U8();
  read.compression = reader.U8();
  reader.U8();  // filter method
  read.interlace = reader.U8();
  if (reader.Failed() || read.width == 0 || read.height == 0 || read.width > kMaxPngValue ||
      read.height > kMaxPngValue || !ValidBitDepth(read.colorType, read.bitDepth))
    return false;
  header = read;
  return true;
}

struct Extras {
  std::optional<Header> header;  // the first well-formed IHDR
  bool transparency = false;     // a tRNS chunk
  std::uint32_t frames = 0;      // from acTL; 0 when the file is not animated
};

// The metadata chunks, gathered over the walk and reported once at its end: EXIF first, then the
// text chunks for what EXIF does not give, then XMP for what neither gives, then pHYs, the format's
// own resolution, over EXIF's.
struct Metadata {
  ImageFields text;      // fields from the text chunks, the first of each kept
  ImageFields physical;  // ResolutionX and ResolutionY from pHYs
  std::uint64_t exifOffset = 0;
  std::uint32_t exifLength = 0;
  bool exifFound = false;
  std::vector<std::uint8_t> rawProfileExif;  // from a "Raw profile type exif" text chunk
  PhotoMetadata photo;                       // the XMP packet of an iTXt chunk, IPTC's raw profile
};

// The text keywords that give fields, and the field each fills.
ImageField TextField(std::string_view keyword) {
  if (keyword == "Title") return "Title";
  if (keyword == "Author") return "Author";
  if (keyword == "Description") return "Description";
  if (keyword == "Copyright") return "Copyright";
  if (keyword == "Software") return "Software";
  if (keyword == "Creation Time") return "DateTaken";
  return {};
}

// Splits "keyword\0rest"; false when there is no terminator within the keyword's length.
bool SplitKeyword(Bytes data, std::string_view& keyword, Bytes& rest) {
  const std::size_t room = std::min(data.size(), kMaxKeywordSize + 1);
  const auto end = std::find(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(room), 0);
  if (end == data.begin() + static_cast<std::ptrdiff_t>(room)) return false;
  const std::size_t length = static_cast<std::size_t>(end - data.begin());
  keyword = std::string_view(reinterpret_cast<const char*>(data.data()), length);
  rest = data.subspan(length + 1);
  return true;
}

// The keyword of the iTXt chunk that holds an XMP packet.
constexpr std::string_view kXmpKeyword{"XML:com.adobe.xmp\0", 18};
// The keyword of the text chunk that holds IPTC as a raw profile.
constexpr std::string_view kIptcKeyword{"Raw profile type iptc\0", 22};

bool IsRawExifProfile(std::string_view keyword) {
  return keyword == "Raw profile type exif" || keyword == "Raw profile type APP1";
}

int HexDigit(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A raw profile's text: a line naming it, its length in bytes (decimal), then the bytes in
// hexadecimal, wrapped over lines. Nothing when it is malformed.
std::vector<std::uint8_t> DecodeRawProfile(Bytes text) {
  std::size_t at = 0;
  const auto skipSpace = [&] {
    while (at < text.size() && (text[at] == '\n' || text[at] == ' ' || text[at] == '\r')) ++at;
  };
  skipSpace();
  while (at < text.size() && text[at] != '\n') ++at;  // the profile's name
  skipSpace();
  std::size_t length = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && length <= kMaxRawProfileText)
    length = length * 10 + (text[at++] - '0');
  if (length == 0 || length > kMaxRawProfileText / 2) return {};
  std::vector<std::uint8_t> bytes;
  bytes.reserve(length);
  int high = -1;
  for (; at < text.size() && bytes.size() < length; ++at) {
    const int digit = HexDigit(text[at]);
    if (digit < 0) continue;  // line breaks
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  if (bytes.size() != length) return {};
  return bytes;
}

void SetTextOnce(ImageFields& image, ImageField field, std::string value) {
  if (!image.Has(field)) image.Set(field, std::move(value));
}

// tEXt: keyword, zero, ISO 8859-1 text.
void ReadText(Bytes data, ImageFields& image, std::vector<std::uint8_t>& rawExif) {
  std::string_view keyword;
  Bytes text;
  if (!SplitKeyword(data, keyword, text)) return;
  if (IsRawExifProfile(keyword)) {
    if (rawExif.empty()) rawExif = DecodeRawProfile(text);
    return;
  }
  if (const ImageField field = TextField(keyword); !field.empty())
    SetTextOnce(image, field, Latin1ToUtf8(text));
}

// zTXt: keyword, zero, compression method (0: deflate), compressed ISO 8859-1 text.
void ReadCompressedText(Bytes data, ImageFields& image, std::vector<std::uint8_t>& rawExif) {
  std::string_view keyword;
  Bytes rest;
  if (!SplitKeyword(data, keyword, rest) || rest.empty() || rest[0] != 0) return;
  if (IsRawExifProfile(keyword) && rawExif.empty()) {
    rawExif = DecodeRawProfile(InflateCapped(rest.subspan(1), kMaxRawProfileText).bytes);
    return;
  }
  const ImageField field = TextField(keyword);
  if (field.empty()) return;
  const Inflated text = InflateCapped(rest.subspan(1), kMaxTextBytes);
  SetTextOnce(image, field, Latin1ToUtf8(text.bytes));
}

// The IPTC raw profile of a tEXt or zTXt chunk (ImageMagick's and exiftool's way of keeping
// IPTC in PNG): Photoshop's resource list, or the datasets themselves.
void ReadIptcProfile(Bytes data, bool compressed, PhotoMetadata& photo) {
  std::string_view keyword;
  Bytes rest;
  if (!SplitKeyword(data, keyword, rest)) return;
  if (compressed && (rest.empty() || rest[0] != 0)) return;
  const std::vector<std::uint8_t> profile = DecodeRawProfile(
      compressed ? Bytes(InflateCapped(rest.subspan(1), kMaxRawProfileText).bytes) : rest);
  if (HasAt(profile, 0, "8BIM"))
    photo.AddPhotoshopResources(profile);
  else
    photo.AddIptc(profile);
}

// iTXt: keyword, zero, compression flag and method, language, zero, translated keyword, zero,
// UTF-8 text (compressed when the flag is 1).
void ReadInternationalText(Bytes data, ImageFields& image, std::vector<std::uint8_t>& rawExif,
                           PhotoMetadata& photo) {
  std::string_view keyword;
  Bytes rest;
  if (!SplitKeyword(data, keyword, rest) || rest.size() < 2) return;
  const bool rawProfile = IsRawExifProfile(keyword);
  const bool xmp = keyword == kXmpKeyword.substr(0, kXmpKeyword.size() - 1);
  const ImageField field = TextField(keyword);
  if (field.empty() && !rawProfile && !xmp) return;
  const bool compressed = rest[0] == 1;
  if (compressed && rest[1] != 0) return;
  rest = rest.subspan(2);
  for (int skip = 0; skip < 2; ++skip) {  // the language tag and the translated keyword
    const auto end = std::find(rest.begin(), rest.end(), 0);
    if (end == rest.end()) return;
    rest = rest.subspan(static_cast<std::size_t>(end - rest.begin()) + 1);
  }
  if (xmp) {
    if (compressed)
      photo.AddXmp(InflateCapped(rest, kMaxXmpPacketSize).bytes);
    else
      photo.AddXmp(rest);
    return;
  }
  if (rawProfile) {
    if (rawExif.empty())
      rawExif = DecodeRawProfile(compressed ? Bytes(InflateCapped(rest, kMaxRawProfileText).bytes)
                                            : rest);
    return;
  }
  if (compressed)
    SetTextOnce(image, field, CleanUtf8(InflateCapped(rest, kMaxTextBytes).bytes));
  else
    SetTextOnce(image, field, CleanUtf8(rest));
}

// iCCP: profile name, zero, compression method (0), the compressed profile. The profile's own
// description names it; the chunk's name stands in when it gives none.
void ReadIccProfileChunk(Bytes data, ImageFields& image) {
  std::string_view name;
  Bytes rest;
  if (!SplitKeyword(data, name, rest) || rest.empty() || rest[0] != 0) return;
  const Inflated profile = InflateCapped(rest.subspan(1), kMaxIccProfileSize);
  const std::string description = ReadIccDescription(profile.bytes);
  SetIccProfile(image, description.empty() ? Latin1ToUtf8(data.first(name.size())) : description);
}

// pHYs: pixels per unit across and down, and the unit (1: metre; 0: an aspect ratio only).
void ReadPhysicalDimensions(Bytes data, ImageFields& fields) {
  ByteReader reader(data);
  const std::uint32_t x = reader.U32BE();
  const std::uint32_t y = reader.U32BE();
  const std::uint8_t unit = reader.U8();
  if (!reader.Failed() && unit == 1) SetResolution(fields, x * kMetresPerInch, y * kMetresPerInch);
}

// eXIf: a TIFF structure, read in place; some writers keep JPEG's "Exif\0\0" before it.
void ReadExifChunk(Source& source, const Metadata& metadata, ImageFields& image,
                   GeneralFields& general) {
  std::uint64_t offset = metadata.exifOffset;
  std::uint32_t length = metadata.exifLength;
  const std::vector<std::uint8_t> start = source.Read(offset, 6);
  if (HasAt(start, 0, std::string_view("Exif\0\0", 6)) && length >= 6) {
    offset += 6;
    length -= 6;
  }
  ReadExif(source, offset, length, image, general);
}

void ReportMetadata(Source& source, const Metadata& metadata, ImageFields& image,
                    GeneralFields& general) {
  if (metadata.exifFound)
    ReadExifChunk(source, metadata, image, general);
  else if (!metadata.rawProfileExif.empty())
    ReadExif(metadata.rawProfileExif, image, general);
  image.SetAll(metadata.text, StreamFields::Merge::KeepExisting);
  // The Software text names the writing application as EXIF's Software does.
  if (const std::string* software = image.Find("Software");
      software && !general.Has("WritingApplication"))
    general.Set("WritingApplication", *software);
  metadata.photo.Report(image, general);
  image.SetAll(metadata.physical, StreamFields::Merge::Replace);
}

// Walks the chunks to IEND: the header (first IHDR), the structure before the image data, the
// metadata wherever it is.
Extras ReadChunks(Source& source, ImageFields& image, GeneralFields& general) {
  Extras extras;
  Metadata metadata;
  bool beforeImageData = true;
  std::uint64_t offset = kSignatureSize;
  for (int chunk = 0; chunk < kMaxChunks && offset < source.Size(); ++chunk) {
    const std::vector<std::uint8_t> bytes = source.Read(offset, kChunkHeaderSize + 4);
    ByteReader reader(bytes);
    const std::uint32_t length = reader.U32BE();
    const std::string_view type = reader.Text(4);
    if (reader.Failed() || length > kMaxPngValue || type == "IEND") break;
    const std::uint64_t data = offset + kChunkHeaderSize;
    const auto payload = [&](std::size_t cap) {
      return source.Read(data, std::min<std::size_t>(length, cap));
    };
    if (type == "IHDR") {
      if (!extras.header) {
        Header header;
        if (ReadHeader(payload(kIhdrSize + 1), header)) extras.header = header;
      }
    } else if (type == "IDAT") {
      beforeImageData = false;
    } else if (type == "tRNS" && beforeImageData) {
      extras.transparency = true;
    } else if (type == "acTL" && beforeImageData && length >= 8) {
      // The frame count of an animation; a count of 0 is invalid and ignored.
      extras.frames = reader.U32BE();
    } else if (type == "pHYs") {
      ReadPhysicalDimensions(payload(9), metadata.physical);
    } else if (type == "eXIf" && !metadata.exifFound) {
      metadata.exifFound = true;
      metadata.exifOffset = data;
      metadata.exifLength = length;
    } else if (type == "iCCP" && !image.Has("ICCProfile")) {
      ReadIccProfileChunk(payload(kMaxCompressedBytes), image);
    } else if ((type == "tEXt" || type == "zTXt") &&
               HasAt(payload(kIptcKeyword.size()), 0, kIptcKeyword)) {
      ReadIptcProfile(payload(kMaxCompressedBytes), type == "zTXt", metadata.photo);
    } else if (type == "tEXt") {
      ReadText(payload(kMaxRawProfileText), metadata.text, metadata.rawProfileExif);
    } else if (type == "zTXt") {
      ReadCompressedText(payload(kMaxCompressedBytes), metadata.text, metadata.rawProfileExif);
    } else if (type == "iTXt") {
      // An XMP packet is read whole up to its own cap, larger than other texts'.
      const bool xmp = HasAt(payload(kXmpKeyword.size()), 0, kXmpKeyword);
      ReadInternationalText(
          payload(xmp ? kXmpKeyword.size() + 4 + kMaxXmpPacketSize : kMaxCompressedBytes),
          metadata.text, metadata.rawProfileExif, metadata.photo);
    }
    offset += kChunkHeaderSize + std::uint64_t{length} + kChunkCrcSize;
  }
  ReportMetadata(source, metadata, image, general);
  return extras;
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "PNG");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "PNG");

  const Extras extras = ReadChunks(source, image, report.General());
  if (!extras.header) return;
  const Header& header = *extras.header;
  image.Set("Width", std::to_string(header.width));
  image.Set("Height", std::to_string(header.height));
  image.Set("BitDepth", std::to_string(header.bitDepth));
  image.Set("ColorType", ColorTypeName(header.colorType));
  if (header.compression == 0) image.Set("Compression", "Deflate");
  if (header.interlace <= 1)
    image.Set("Interlacement", header.interlace == 1 ? "Interlaced" : "Progressive");

  const bool alphaChannel = header.colorType == 4 || header.colorType == 6;
  image.Set("Alpha", alphaChannel || extras.transparency ? "Yes" : "No");
  image.Set("Animated", extras.frames > 1 ? "Yes" : "No");
  image.Set("FrameCount", std::to_string(extras.frames > 0 ? extras.frames : 1));
}

}  // namespace

extern const FormatParser kPngFormat{
    .name = "PNG", .recognise = Recognise, .analyse = Analyse, .signatureSize = 8};

}  // namespace vxa
