// HEIF images (HEIC, AVIF, and their image sequences). The file is ISO base media and is first
// read as such (its brands, and the tracks of an image sequence); the images are the items of
// the top-level meta box. Each image meant to be shown is an Image stream, the primary one
// first: tiles of a grid, auxiliary images (alpha, depth) and thumbnails are parts of another
// image, not images of their own. Choices made here: Width and Height are the stored size
// (ispe, or a grid's output size), before the rotation and mirroring the image asks for, which
// Orientation words as EXIF does; the coding and colour of a grid are those of its first tile
// unless the grid has its own.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/Av1.h"
#include "codecs/Hevc.h"
#include "codecs/Jpeg2000.h"
#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/isobmff/HeifItems.h"
#include "formats/isobmff/IsoMedia.h"
#include "formats/isobmff/IsoMediaBoxes.h"
#include "formats/isobmff/IsoMediaModel.h"
#include "metadata/ExifReader.h"
#include "metadata/IccProfile.h"
#include "metadata/ImageMetadata.h"
#include "metadata/PhotoTags.h"
#include "metadata/Xmp.h"

namespace vxa {

namespace {

using namespace heif;
using iso::Type;

// Top-level boxes looked at for the meta box: it comes right after ftyp in real files.
constexpr std::size_t kMaxTopLevelBoxes = 64;
// Largest meta box read: a phone photo's is a few KiB, one with hundreds of tiles some tens.
constexpr std::size_t kMaxMetaSize = 512u << 10;
// A grid's description: version, flags, rows, columns and a 16- or 32-bit output size.
constexpr std::size_t kMaxGridSize = 12;
// Largest Exif item read: what a JPEG's APP1 segment can hold, as cameras write the same block.
constexpr std::size_t kMaxExifSize = 64u << 10;
// The start of a JPEG 2000 item read for its codestream's main header (SIZ and COD).
constexpr std::size_t kMaxCodestreamHeadSize = 4u << 10;
// The file type box looked at for compatible brands: the head's first bytes.
constexpr std::size_t kBrandsSize = 64;
// Boxes inside a j2kH property: colr, cdef, cmap, pclr.
constexpr int kMaxJ2kHeaderBoxes = 16;

bool IsAvifBrand(std::uint32_t brand) {
  return brand == Type("avif") || brand == Type("avis") || brand == Type("avio");
}

bool IsHeifBrand(std::uint32_t brand) {
  switch (brand) {
    case Type("heic"):
    case Type("heix"):
    case Type("heim"):
    case Type("heis"):
    case Type("hevc"):
    case Type("hevx"):
    case Type("mif1"):
    case Type("mif2"):
    case Type("msf1"):
    case Type("j2ki"):
    case Type("j2is"):
      return true;
    default:
      return IsAvifBrand(brand);
  }
}

// Any ISO base media file starts with a box; a HEIF one names a HEIF brand first, or names JPEG
// 2000 images (j2ki) or the image file brand (mif1) among its compatible brands.
Match Recognise(Bytes head) {
  if (!HasAt(head, 4, "ftyp") || head.size() < 12) return Match::None;
  ByteReader reader(head);
  const std::uint32_t size = reader.U32BE();
  reader.Skip(4);
  if (IsHeifBrand(reader.U32BE())) return Match::Certain;
  reader.Skip(4);  // minor version
  for (std::size_t at = 16; at + 4 <= std::min<std::size_t>(size, head.size()); at += 4) {
    const std::uint32_t brand = reader.U32BE();
    if (brand == Type("j2ki") || brand == Type("mif1")) return Match::Certain;
  }
  return Match::None;
}

// The brands of the file type box (in the head), the major one first.
std::vector<std::uint32_t> FileBrands(Source& source) {
  const std::uint32_t declared = ByteReader(source.Prefix(4)).U32BE();
  ByteReader reader(source.Prefix(declared));
  const std::uint32_t size = reader.U32BE();
  reader.Skip(4);
  std::vector<std::uint32_t> brands;
  if (size < 16 || reader.Remaining() < size - 8) return brands;
  ByteReader box = reader.Sub(size - 8);
  brands.push_back(box.U32BE());
  box.Skip(4);  // minor version
  while (box.Has(4)) brands.push_back(box.U32BE());
  return brands;
}

// AVIF when its brand leads, or when a generic major brand (mif1, msf1) is followed by it.
bool IsAvif(const std::vector<std::uint32_t>& brands) {
  if (brands.empty()) return false;
  if (IsAvifBrand(brands.front())) return true;
  if (brands.front() != Type("mif1") && brands.front() != Type("msf1")) return false;
  return std::any_of(brands.begin(), brands.end(), IsAvifBrand);
}

// The payload of the first top-level meta box, at most kMaxMetaSize bytes of it.
std::vector<std::uint8_t> ReadTopLevelMeta(Source& source) {
  iso::FileBoxWalk walk(source, 0, source.Size());
  iso::FileBox box;
  for (std::size_t boxes = 0; boxes < kMaxTopLevelBoxes && walk.Next(box); ++boxes)
    if (box.Type() == Type("meta"))
      return source.Read(box.payload, static_cast<std::size_t>(std::min<std::uint64_t>(
                                          box.PayloadSize(), kMaxMetaSize)));
  return {};
}

// An item's bytes, its extents joined, at most `limit` of them; empty when they do not all lie
// in the file (or in idat).
std::vector<std::uint8_t> ReadItemData(Source& source, const ItemBoxes& boxes, const Item& item,
                                       std::size_t limit) {
  std::vector<std::uint8_t> data;
  if (!item.located || item.extents.empty()) return data;
  for (const Extent& extent : item.extents) {
    const std::size_t room = limit - data.size();
    if (room == 0) break;
    const std::uint64_t whole =
        item.constructionMethod == 0 ? source.Size() : boxes.itemData.size();
    if (extent.offset > whole) return {};
    const std::uint64_t length = extent.length == 0 ? whole - extent.offset : extent.length;
    if (whole - extent.offset < length) return {};
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, room));
    if (item.constructionMethod == 0) {
      const std::vector<std::uint8_t> bytes = source.Read(extent.offset, wanted);
      if (bytes.size() < wanted) return {};
      data.insert(data.end(), bytes.begin(), bytes.end());
    } else if (item.constructionMethod == 1) {
      const Bytes bytes = boxes.itemData.subspan(static_cast<std::size_t>(extent.offset), wanted);
      data.insert(data.end(), bytes.begin(), bytes.end());
    } else {
      return {};  // method 2 builds data from other items: no image field needs it
    }
  }
  return data;
}

bool IsImageType(std::uint32_t type) {
  switch (type) {
    case Type("hvc1"):
    case Type("av01"):
    case Type("grid"):
    case Type("iden"):
    case Type("iovl"):
    case Type("jpeg"):
    case Type("avc1"):
    case Type("vvc1"):
    case Type("j2k1"):
    case Type("unci"):
      return true;
    default:
      return false;
  }
}

const char* CodingFormat(std::uint32_t type) {
  switch (type) {
    case Type("hvc1"):
      return "HEVC";
    case Type("av01"):
      return "AV1";
    case Type("jpeg"):
      return "JPEG";
    case Type("avc1"):
      return "AVC";
    case Type("vvc1"):
      return "VVC";
    case Type("j2k1"):
      return "JPEG 2000";
    case Type("unci"):
      return "Uncompressed";
    default:
      return nullptr;
  }
}

// What one image's item and properties say.
struct Picture {
  std::string format;
  std::string profile;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bitDepth = 0;
  std::uint32_t channels = 0;  // pixi
  std::string chromaSubsampling;
  bool monochrome = false;
  bool alpha = false;
  // colr: the coded colour description (nclx) and an ICC profile's description; a file may have
  // both. Without nclx, the coded stream's own description.
  std::optional<codec::ColourDescription> colour;
  std::optional<codec::ColourDescription> streamColour;
  std::string iccDescription;
  int orientation = 0;  // EXIF's code for the irot and imir transformations; 0 without them
  std::optional<codec::Jpeg2000Codestream> codestream;  // a JPEG 2000 item's main header
  std::string j2kColourSpace;                           // its j2kH colr's enumerated space
};

// True when the stream's colour description says anything (a code point or the range).
bool Described(const codec::ColourDescription& colour) {
  constexpr unsigned kUnspecified = 2;
  return colour.primaries != kUnspecified || colour.transfer != kUnspecified ||
         colour.matrix != kUnspecified || colour.fullRange.has_value();
}

// The profile, chroma and bit depth of a configuration record (hvcC, av1C), read by the codec's
// unit as for a video track; pixi's bit depth, when there is one, stands.
void ApplyConfiguration(const codec::VideoParameters& video, Picture& picture) {
  picture.profile = video.profile;
  if (picture.bitDepth == 0) picture.bitDepth = video.bitDepth;
  picture.chromaSubsampling = video.chroma;
  picture.monochrome = video.chroma == "4:0:0";
  if (Described(video.colour) && !picture.streamColour) picture.streamColour = video.colour;
}

// colr: 'nclx' carries CICP code points (16 bits each, values past 255 are reserved) and the
// full-range flag; 'prof' an ICC profile, 'rICC' a restricted one. The first of each counts.
void ReadColourProperty(Bytes payload, Picture& picture) {
  ByteReader reader(payload);
  const std::uint32_t type = reader.U32BE();
  if (reader.Failed()) return;
  if (type == Type("nclx") && !picture.colour) {
    const auto code = [](unsigned value) {
      return static_cast<std::uint8_t>(value > 255 ? 2 : value);
    };
    codec::ColourDescription colour;
    colour.primaries = code(reader.U16BE());
    colour.transfer = code(reader.U16BE());
    colour.matrix = code(reader.U16BE());
    colour.fullRange = (reader.U8() & 0x80) != 0;
    if (!reader.Failed()) picture.colour = colour;
  } else if ((type == Type("prof") || type == Type("rICC")) && picture.iccDescription.empty()) {
    picture.iccDescription = ReadIccDescription(reader.Rest());
  }
}

// irot turns the picture anticlockwise in quarter turns; imir mirrors it about a vertical axis
// (left to right, axis 0) or a horizontal one (top to bottom, axis 1). Each applies to what the
// ones before it in association order made. The result as EXIF's orientation code.
int TransformOrientation(const std::vector<const Property*>& properties) {
  // The transformation so far: mirrored left to right first (or not), then turned clockwise.
  bool mirrored = false;
  unsigned clockwise = 0;
  bool any = false;
  for (const Property* property : properties) {
    ByteReader reader(property->payload);
    const std::uint8_t value = reader.U8();
    if (reader.Failed()) continue;
    if (property->type == Type("irot")) {
      clockwise = (clockwise + 4 - (value & 3)) % 4;
      any = true;
    } else if (property->type == Type("imir")) {
      // A left-right mirror after a turn is the mirror first and the opposite turn; a
      // top-bottom mirror is a left-right one and a half turn.
      const bool topToBottom = (value & 1) != 0;
      mirrored = !mirrored;
      clockwise = ((topToBottom ? 2 : 0) + 4 - clockwise) % 4;
      any = true;
    }
  }
  if (!any) return 0;
  constexpr int kTurned[] = {1, 6, 3, 8};    // normal, 90 CW, 180, 270 CW
  constexpr int kMirrored[] = {2, 7, 4, 5};  // the same, mirrored left to right first
  return mirrored ? kMirrored[clockwise] : kTurned[clockwise];
}

// The coding and colour properties of an item that holds coded data, or of a derived image.
void ReadCoding(const ItemBoxes& boxes, const Item& item, Picture& picture) {
  if (const char* format = CodingFormat(item.type)) picture.format = format;
  for (const Property* property : Properties(boxes, item)) {
    if (property->type == Type("pixi") && picture.bitDepth == 0) {
      ByteReader reader(property->payload);
      reader.Skip(4);  // version and flags
      const unsigned channels = reader.U8();
      const unsigned depth = reader.U8();
      if (!reader.Failed() && channels != 0) {
        picture.channels = channels;
        picture.bitDepth = depth;
      }
    } else if (property->type == Type("colr")) {
      ReadColourProperty(property->payload, picture);
    }
  }
  codec::VideoParameters video;
  if (const Property* hvcC = FindProperty(boxes, item, Type("hvcC"));
      hvcC && codec::ReadHevcConfiguration(hvcC->payload, video))
    ApplyConfiguration(video, picture);
  if (const Property* av1C = FindProperty(boxes, item, Type("av1C"));
      av1C && codec::ReadAv1Configuration(av1C->payload, video))
    ApplyConfiguration(video, picture);
}

void ReadSpatialExtent(const ItemBoxes& boxes, const Item& item, Picture& picture) {
  const Property* ispe = FindProperty(boxes, item, Type("ispe"));
  if (ispe == nullptr) return;
  ByteReader reader(ispe->payload);
  reader.Skip(4);
  const std::uint32_t width = reader.U32BE();
  const std::uint32_t height = reader.U32BE();
  if (reader.Failed()) return;
  picture.width = width;
  picture.height = height;
}

// A grid's output size from its description (the item's data): it is the picture's size even
// when the grid's ispe is missing.
void ReadGrid(Source& source, const ItemBoxes& boxes, const Item& grid, Picture& picture) {
  const std::vector<std::uint8_t> data = ReadItemData(source, boxes, grid, kMaxGridSize);
  ByteReader reader(data);
  const std::uint8_t version = reader.U8();
  const bool wide = (reader.U8() & 1) != 0;
  reader.Skip(2);  // rows and columns, less one each
  const std::uint32_t width = static_cast<std::uint32_t>(reader.UBE(wide ? 4 : 2));
  const std::uint32_t height = static_cast<std::uint32_t>(reader.UBE(wide ? 4 : 2));
  if (reader.Failed() || version != 0 || width == 0 || height == 0) return;
  picture.width = width;
  picture.height = height;
}

bool IsAlphaType(std::string_view type) {
  return type == "urn:mpeg:hevc:2015:auxid:1" ||
         type == "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha";
}

// True when an auxiliary image of the item is its alpha plane (auxC names the kind).
bool HasAlphaPlane(const ItemBoxes& boxes, const Item& image) {
  for (const Item& item : boxes.items) {
    if (item.auxiliaryFor != image.id) continue;
    const Property* auxC = FindProperty(boxes, item, Type("auxC"));
    if (auxC == nullptr) continue;
    ByteReader reader(auxC->payload);
    reader.Skip(4);
    const Bytes rest = reader.Rest();
    const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    if (IsAlphaType(std::string_view(reinterpret_cast<const char*>(rest.data()),
                                     static_cast<std::size_t>(end - rest.begin()))))
      return true;
  }
  return false;
}

// A j2k1 item: the main header at the start of its data (the codestream), and the JPEG 2000
// header boxes of its j2kH property, of which colr names the colour space.
void ReadJpeg2000Item(Source& source, const ItemBoxes& boxes, const Item& item, Picture& picture) {
  const std::vector<std::uint8_t> data = ReadItemData(source, boxes, item, kMaxCodestreamHeadSize);
  picture.codestream = codec::ReadJpeg2000Codestream(data);
  if (picture.codestream && picture.bitDepth == 0) picture.bitDepth = picture.codestream->bitDepth;
  const Property* j2kH = FindProperty(boxes, item, Type("j2kH"));
  if (j2kH == nullptr) return;
  ByteReader reader(j2kH->payload);
  for (int count = 0; count < kMaxJ2kHeaderBoxes && reader.Has(8); ++count) {
    const std::uint32_t size = reader.U32BE();
    const std::uint32_t type = reader.U32BE();
    if (size < 8) break;
    ByteReader box = reader.Sub(size - 8);
    if (reader.Failed()) break;
    if (type != Type("colr")) continue;
    const std::uint8_t method = box.U8();
    box.Skip(2);  // precedence, approximation
    const std::uint32_t code = box.U32BE();
    if (box.Failed() || method != 1) break;
    if (const char* name = codec::Jpeg2000ColourSpaceName(code)) picture.j2kColourSpace = name;
    break;
  }
}

Picture DescribeImage(Source& source, const ItemBoxes& boxes, const Item& image) {
  Picture picture;
  if (image.type == Type("j2k1")) ReadJpeg2000Item(source, boxes, image, picture);
  ReadSpatialExtent(boxes, image, picture);
  ReadCoding(boxes, image, picture);
  picture.orientation = TransformOrientation(Properties(boxes, image));
  // A derived image (grid, identity, overlay) is coded as its first coded input is.
  if (CodingFormat(image.type) == nullptr) {
    for (std::uint32_t id : image.derivedFrom) {
      const Item* input = FindItem(boxes, id);
      if (input == nullptr || CodingFormat(input->type) == nullptr) continue;
      ReadCoding(boxes, *input, picture);
      break;
    }
  }
  if (image.type == Type("grid")) ReadGrid(source, boxes, image, picture);
  picture.alpha = HasAlphaPlane(boxes, image);
  return picture;
}

// Images meant to be shown on their own: the primary one first, then the others by ID; not the
// inputs of a derived image, auxiliary images, thumbnails or hidden items.
std::vector<const Item*> ShownImages(const ItemBoxes& boxes) {
  std::vector<std::uint32_t> inputs;
  for (const Item& item : boxes.items)
    inputs.insert(inputs.end(), item.derivedFrom.begin(), item.derivedFrom.end());
  std::sort(inputs.begin(), inputs.end());
  std::vector<const Item*> shown;
  const Item* primary = boxes.hasPrimary ? FindItem(boxes, boxes.primary) : nullptr;
  if (primary != nullptr) shown.push_back(primary);
  for (const Item& item : boxes.items) {
    if (&item == primary || !IsImageType(item.type) || item.hidden || item.auxiliaryFor != 0 ||
        item.thumbnailFor != 0 || std::binary_search(inputs.begin(), inputs.end(), item.id))
      continue;
    shown.push_back(&item);
  }
  return shown;
}

std::string Number(std::uint64_t value) {
  return value == 0 ? std::string() : std::to_string(value);
}

// After the primary image's EXIF: the image's own properties describe what is shown, and so
// replace EXIF's orientation and colour space.
void ReportImage(const Picture& picture, ImageFields& fields) {
  fields.Set("Format", picture.format);
  fields.Set("FormatProfile", picture.profile);
  fields.Set("Width", Number(picture.width));
  fields.Set("Height", Number(picture.height));
  fields.Set("BitDepth", Number(picture.bitDepth));
  fields.Set("ChromaSubsampling", picture.chromaSubsampling);
  if (picture.codestream) {
    ImageFields coding;
    codec::SetJpeg2000Fields(*picture.codestream, coding);
    // The size and depth are the item's own (ispe, pixi); the coding is the codestream's.
    for (const ImageField name :
         {ImageField("Components"), ImageField("Compression"), ImageField("CompressionMode"),
          ImageField("ProgressionOrder"), ImageField("DecompositionLevels")})
      if (const std::string* value = coding.Find(name)) fields.Set(name, *value);
    if (!picture.j2kColourSpace.empty()) {
      fields.Set("ColorType", picture.j2kColourSpace);
      SetColorSpaceUnlessProfiled(fields, picture.j2kColourSpace);
    }
  } else if (!picture.format.empty()) {
    fields.Set("ColorType", picture.monochrome ? "Y" : "YUV");
  }
  fields.Set("Alpha", picture.alpha ? "Yes" : "No");
  if (picture.orientation != 0) fields.Set("Orientation", OrientationName(picture.orientation));
  if (picture.colour || picture.streamColour)
    SetCodedColour(fields, picture.colour ? *picture.colour : *picture.streamColour);
  SetIccProfile(fields, picture.iccDescription);
}

// The item of the type (and content type) that holds the primary image's metadata: the one a
// cdsc reference ties to the primary image, else one tied to no image (some phones write no iref
// box at all, and their single Exif item is the photo's).
const Item* PrimaryMetadataItem(const ItemBoxes& boxes, std::uint32_t type,
                                std::string_view contentType) {
  const Item* unreferenced = nullptr;
  for (const Item& item : boxes.items) {
    if (item.type != type || (!contentType.empty() && item.contentType != contentType)) continue;
    if (boxes.hasPrimary && item.describes == boxes.primary) return &item;
    if (unreferenced == nullptr && (item.describes == 0 || !boxes.hasPrimary)) unreferenced = &item;
  }
  return unreferenced;
}

// The Exif block of the primary image, from its TIFF header on.
std::vector<std::uint8_t> ReadExifBlock(Source& source, const ItemBoxes& boxes) {
  const Item* item = PrimaryMetadataItem(boxes, Type("Exif"), {});
  if (item == nullptr) return {};
  std::vector<std::uint8_t> data = ReadItemData(source, boxes, *item, kMaxExifSize);
  // The block starts with the offset of the TIFF header from the end of that offset.
  ByteReader reader(data);
  const std::uint32_t offset = reader.U32BE();
  if (reader.Failed() || reader.Remaining() < offset) return {};
  data.erase(data.begin(), data.begin() + 4 + offset);
  return data;
}

// The XMP packet of the primary image: a mime item of type application/rdf+xml.
std::vector<std::uint8_t> ReadXmpPacket(Source& source, const ItemBoxes& boxes) {
  const Item* item = PrimaryMetadataItem(boxes, Type("mime"), "application/rdf+xml");
  if (item == nullptr) return {};
  return ReadItemData(source, boxes, *item, kMaxXmpPacketSize);
}

void Analyse(Source& source, MediaReport& report) {
  // Brands, and the tracks of an image sequence, as for any ISO base media file.
  AnalyseIsoMedia(source, report);
  report.General().Set("Format", IsAvif(FileBrands(source)) ? "AVIF" : "HEIF");
  const std::vector<std::uint8_t> meta = ReadTopLevelMeta(source);
  const ItemBoxes boxes = ReadItemBoxes(meta);
  const std::vector<std::uint8_t> exif = ReadExifBlock(source, boxes);
  bool primary = true;
  for (const Item* image : ShownImages(boxes)) {
    ImageFields& fields = report.Add<Kind::Image>();
    // The camera, time and place of the primary image, the first stream.
    if (primary) {
      if (!exif.empty()) ReadExif(exif, fields, report.General());
      PhotoMetadata photo;
      photo.AddXmp(ReadXmpPacket(source, boxes));
      photo.Report(fields, report.General());
    }
    primary = false;
    ReportImage(DescribeImage(source, boxes, *image), fields);
  }
}

}  // namespace

extern const FormatParser kIsoMediaFormat;

extern const FormatParser kHeifFormat{.name = "HEIF",
                                      .recognise = Recognise,
                                      .analyse = Analyse,
                                      .signatureSize = kBrandsSize,
                                      .refines = &kIsoMediaFormat};

}  // namespace vxa
