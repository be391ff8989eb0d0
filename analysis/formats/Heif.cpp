// HEIF images (HEIC, AVIF, and their image sequences). The file is ISO base media and is first
// read as such (its brands, and the tracks of an image sequence); the images are the items of
// the top-level meta box. Each image meant to be shown is an Image stream, the primary one
// first: tiles of a grid, auxiliary images (alpha, depth) and thumbnails are parts of another
// image, not images of their own. Choices made here: Width and Height are the stored size
// (ispe, or a grid's output size), before the rotation and mirroring the image asks for; the
// coding of a grid is that of its first tile.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ExifReader.h"
#include "FormatParser.h"
#include "HeifItems.h"
#include "Hevc.h"
#include "IsoMediaBoxes.h"
#include "IsoMediaModel.h"
#include "Signature.h"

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
      return true;
    default:
      return IsAvifBrand(brand);
  }
}

bool Recognise(Bytes head) {
  if (!HasAt(head, 4, "ftyp") || head.size() < 12) return false;
  return IsHeifBrand(ByteReader(head.subspan(8)).U32BE());
}

// The brands of the file type box, the major one first.
std::vector<std::uint32_t> FileBrands(Bytes head) {
  ByteReader reader(head);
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
  std::uint64_t offset = 0;
  for (std::size_t boxes = 0; boxes < kMaxTopLevelBoxes && offset < source.Size(); ++boxes) {
    const std::vector<std::uint8_t> headerBytes = source.Read(offset, 16);
    ByteReader reader(headerBytes);
    iso::BoxHeader header;
    if (!iso::ReadBoxHeader(reader, header)) break;
    const std::uint64_t left = source.Size() - offset;
    const std::uint64_t size = header.size == 0 || header.size > left ? left : header.size;
    if (header.type == Type("meta")) {
      const std::uint64_t payload = size - header.headerSize;
      return source.Read(offset + header.headerSize,
                         static_cast<std::size_t>(std::min<std::uint64_t>(payload, kMaxMetaSize)));
    }
    offset += size;
  }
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
};

const char* ChromaText(unsigned chromaFormat) {
  constexpr const char* kNames[] = {"4:0:0", "4:2:0", "4:2:2", "4:4:4"};
  return kNames[chromaFormat & 3];
}

// The HEVC configuration's profile and bit depth as a video track's; its chroma format.
// (The profile bytes are read here until a shared HEVC configuration unit gives them.)
void ReadHevcProperty(Bytes payload, Picture& picture) {
  codec::VideoParameters video;
  codec::ReadHevcConfiguration(payload, video);
  picture.profile = video.profile;
  if (picture.bitDepth == 0) picture.bitDepth = video.bitDepth;
  ByteReader reader(payload);
  reader.Skip(16);
  const unsigned chroma = reader.U8() & 3;
  if (reader.Failed()) return;
  picture.chromaSubsampling = ChromaText(chroma);
  picture.monochrome = chroma == 0;
}

// The AV1 configuration: profile and level, bit depth and chroma subsampling.
// (Read here until a shared AV1 configuration unit gives them.)
void ReadAv1Property(Bytes payload, Picture& picture) {
  ByteReader reader(payload);
  reader.Skip(1);  // marker and version
  const unsigned first = reader.U8();
  const unsigned second = reader.U8();
  if (reader.Failed()) return;
  constexpr const char* kProfiles[] = {"Main", "High", "Professional"};
  const unsigned profile = first >> 5;
  const unsigned level = first & 31;
  if (profile < std::size(kProfiles)) {
    picture.profile = kProfiles[profile];
    // Level index 31 is "no level"; the others are major.minor from 2.0.
    if (level != 31)
      picture.profile += "@L" + std::to_string(2 + level / 4) + "." + std::to_string(level % 4);
  }
  const bool high = (second & 0x40) != 0, twelve = (second & 0x20) != 0;
  if (picture.bitDepth == 0) picture.bitDepth = high ? (twelve && profile == 2 ? 12 : 10) : 8;
  picture.monochrome = (second & 0x10) != 0;
  const bool halfAcross = (second & 0x08) != 0, halfDown = (second & 0x04) != 0;
  picture.chromaSubsampling = picture.monochrome ? "4:0:0"
                              : halfAcross       ? (halfDown ? "4:2:0" : "4:2:2")
                                                 : "4:4:4";
}

// The coding properties of an item that holds coded data.
void ReadCoding(const ItemBoxes& boxes, const Item& item, Picture& picture) {
  if (const char* format = CodingFormat(item.type)) picture.format = format;
  if (const Property* pixi = FindProperty(boxes, item, Type("pixi")); pixi && !picture.bitDepth) {
    ByteReader reader(pixi->payload);
    reader.Skip(4);  // version and flags
    const unsigned channels = reader.U8();
    const unsigned depth = reader.U8();
    if (!reader.Failed() && channels != 0) {
      picture.channels = channels;
      picture.bitDepth = depth;
    }
  }
  if (const Property* hvcC = FindProperty(boxes, item, Type("hvcC")))
    ReadHevcProperty(hvcC->payload, picture);
  if (const Property* av1C = FindProperty(boxes, item, Type("av1C")))
    ReadAv1Property(av1C->payload, picture);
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

Picture DescribeImage(Source& source, const ItemBoxes& boxes, const Item& image) {
  Picture picture;
  ReadSpatialExtent(boxes, image, picture);
  ReadCoding(boxes, image, picture);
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

void ReportImage(const Picture& picture, MediaReport& report) {
  StreamFields& fields = report.Add(Kind::Image);
  fields.Set("Format", picture.format);
  fields.Set("FormatProfile", picture.profile);
  fields.Set("Width", Number(picture.width));
  fields.Set("Height", Number(picture.height));
  fields.Set("BitDepth", Number(picture.bitDepth));
  fields.Set("ChromaSubsampling", picture.chromaSubsampling);
  if (!picture.format.empty()) fields.Set("ColorType", picture.monochrome ? "Y" : "YUV");
  fields.Set("Alpha", picture.alpha ? "Yes" : "No");
}

// The Exif block of the primary image (an Exif item describing it), from its TIFF header on.
std::vector<std::uint8_t> ReadExifBlock(Source& source, const ItemBoxes& boxes) {
  for (const Item& item : boxes.items) {
    if (item.type != Type("Exif") || (boxes.hasPrimary && item.describes != boxes.primary))
      continue;
    std::vector<std::uint8_t> data = ReadItemData(source, boxes, item, kMaxExifSize);
    // The block starts with the offset of the TIFF header from the end of that offset.
    ByteReader reader(data);
    const std::uint32_t offset = reader.U32BE();
    if (reader.Failed() || reader.Remaining() < offset) return {};
    data.erase(data.begin(), data.begin() + 4 + offset);
    return data;
  }
  return {};
}

void Analyse(Source& source, MediaReport& report) {
  // Brands, and the tracks of an image sequence, as for any ISO base media file.
  kIsoMediaFormat.analyse(source, report);
  report.General().Set("Format", IsAvif(FileBrands(source.Head())) ? "AVIF" : "HEIF");
  const std::vector<std::uint8_t> meta = ReadTopLevelMeta(source);
  const ItemBoxes boxes = ReadItemBoxes(meta);
  const std::vector<const Item*> shown = ShownImages(boxes);
  for (const Item* image : shown) ReportImage(DescribeImage(source, boxes, *image), report);
  // The camera, time and place of the primary image, the first stream.
  const std::vector<std::uint8_t> exif = ReadExifBlock(source, boxes);
  if (!exif.empty() && report.Count(Kind::Image) > 0) ReadExif(exif, *report.Find(Kind::Image, 0));
}

}  // namespace

extern const FormatParser kHeifFormat{"HEIF", Recognise, Analyse};

}  // namespace vxa
