// HEIF images (HEIC, AVIF): the fields of every fixture against a golden table naming every field
// each stream holds, the bad files with what they still give, and the item boxes read by hand
// for the layouts no encoder here writes (iloc versions and field sizes, 32-bit item IDs).
// Expected values were checked with exiftool -n (ImageSpatialExtent, ImagePixelDepth, the HEVC
// and AV1 configuration, AuxiliaryImageType) and heif-info.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ContainerGolden.h"
#include "formats/isobmff/HeifItems.h"

namespace vxa::test {
namespace {

FieldMap HeicGeneral() {
  return {{"Format", "HEIF"}, {"CodecID", "heic"}, {"CompatibleBrands", "mif1/heic/miaf"}};
}

// x265 signals BT.601 coefficients over the full range in the stream (there is no colr box).
const FieldMap kStillImage = {
    {"Format", "HEVC"},
    {"FormatProfile", "Main Still@L1@Main"},
    {"Width", "64"},
    {"Height", "48"},
    {"BitDepth", "8"},
    {"ChromaSubsampling", "4:2:0"},
    {"ColorType", "YUV"},
    {"Alpha", "No"},
    {"MatrixCoefficients", "BT.601"},
    {"ColorRange", "Full"},
};

// exif.heic, and its copy without the Exif item's cdsc reference: the JPEG it was made of had an
// Exif block (exiftool -n: Make, Model, DateTimeOriginal, ColorSpace 65535).
std::vector<GoldenStream> ExifHeicStreams() {
  return {{Kind::General, With(HeicGeneral(), {{"RecordingDevice", "FixtureMake Fixture Model"},
                                               {"EncodedDate", "2024-05-06 07:08:09"}})},
          {Kind::Image, With(kStillImage, {{"Width", "32"},
                                           {"Height", "32"},
                                           {"MatrixCoefficients", ""},
                                           {"CameraMake", "FixtureMake"},
                                           {"CameraModel", "Fixture Model"},
                                           {"DateTaken", "2024-05-06 07:08:09"},
                                           {"ColorSpace", "Uncalibrated"}})}};
}

class HeifGolden : public testing::TestWithParam<GoldenFile> {};

TEST_P(HeifGolden, Fields) { ExpectGolden(GetParam()); }

const FieldMap kAvifGeneral = {
    {"Format", "AVIF"}, {"CodecID", "avif"}, {"CompatibleBrands", "avif/mif1/miaf"}};
// heif-enc's nclx: primaries and transfer unspecified, BT.601 coefficients, full range.
const FieldMap kAvifImage = {
    {"Format", "AV1"},
    {"FormatProfile", "Main@L2.0"},
    {"Width", "64"},
    {"Height", "48"},
    {"BitDepth", "8"},
    {"ChromaSubsampling", "4:2:0"},
    {"ColorType", "YUV"},
    {"Alpha", "No"},
    {"MatrixCoefficients", "BT.601"},
    {"ColorRange", "Full"},
};
// 10 bits (a 16-bit source), coded in the format range extensions profile.
const FieldMap kAlphaImage = With(kStillImage, {{"FormatProfile", "Format Range@L1@Main"},
                                                {"Width", "40"},
                                                {"Height", "30"},
                                                {"BitDepth", "10"},
                                                {"Alpha", "Yes"}});

const std::vector<GoldenFile>& Cases() {
  static const std::vector<GoldenFile> cases = {
      // heif-enc's still image: a grid of one tile, its description in idat.
      {"heif/still.heic", {{Kind::General, HeicGeneral()}, {Kind::Image, kStillImage}}},
      // The grid of two tiles: its output size, not a tile's.
      {"heif/grid-2x1.heic",
       {{Kind::General, HeicGeneral()}, {Kind::Image, With(kStillImage, {{"Width", "128"}})}}},
      // The alpha plane an auxiliary image (urn:mpeg:hevc:2015:auxid:1).
      {"heif/alpha.heic", {{Kind::General, HeicGeneral()}, {Kind::Image, kAlphaImage}}},
      // Grey: monochrome HEVC, 10 bits.
      {"heif/deep-10bit.heic",
       {{Kind::General, HeicGeneral()},
        {Kind::Image, With(kStillImage, {{"FormatProfile", "Format Range@L1@Main"},
                                         {"Width", "48"},
                                         {"Height", "32"},
                                         {"BitDepth", "10"},
                                         {"ChromaSubsampling", "4:0:0"},
                                         {"ColorType", "Y"},
                                         {"MatrixCoefficients", ""}})}}},
      // With an Exif item, tied to the primary image by a cdsc reference.
      {"heif/exif.heic", ExifHeicStreams()},
      // The same Exif item with its cdsc reference removed: still the primary image's (exiftool
      // reads it alike).
      {"heif/exif-unreferenced.heic", ExifHeicStreams()},
      // Two images, the primary one first; heif-enc repeats the brands for the second.
      {"heif/two-images.heic",
       {{Kind::General,
         With(HeicGeneral(), {{"CompatibleBrands", "mif1/heic/miaf/mif1/heic/miaf"}})},
        {Kind::Image, kStillImage},
        {Kind::Image, kAlphaImage}}},
      // irot angle 1 (exiftool -n: Rotation 90, anticlockwise); irot 3 then imir axis 0.
      {"heif/rotate-90ccw.heic",
       {{Kind::General, HeicGeneral()},
        {Kind::Image, With(kStillImage, {{"Orientation", "Rotate 270 CW"}})}}},
      {"heif/rotate-mirror.heic",
       {{Kind::General, HeicGeneral()},
        {Kind::Image,
         With(kStillImage, {{"Orientation", "Mirror horizontal and rotate 270 CW"}})}}},
      // The ICC profile (colr prof; exiftool: ProfileDescription) and the EXIF of png-meta.png,
      // 16 bits coded in 10.
      {"heif/icc.heic",
       {{Kind::General, With(HeicGeneral(), {{"CompatibleBrands", "mif1/heic"},
                                             {"RecordingDevice", "Google Pixel 7"},
                                             {"EncodedDate", "2024-02-29 12:00:00"},
                                             {"Location", "+51.500700-000.124600/"}})},
        {Kind::Image, With(kStillImage, {{"FormatProfile", "Format Range@L1@Main"},
                                         {"Width", "45"},
                                         {"Height", "29"},
                                         {"BitDepth", "10"},
                                         {"ResolutionX", "72"},
                                         {"ResolutionY", "72"},
                                         {"CameraMake", "Google"},
                                         {"CameraModel", "Pixel 7"},
                                         {"DateTaken", "2024-02-29 12:00:00"},
                                         {"Orientation", "Horizontal (normal)"},
                                         {"GPSLatitude", "51.5007"},
                                         {"GPSLongitude", "-0.1246"},
                                         {"Location", "+51.500700-000.124600/"},
                                         {"ICCProfile", "Fixture RGB v2"},
                                         {"ColorSpace", "Fixture RGB v2"}})}}},
      {"heif/still.avif", {{Kind::General, kAvifGeneral}, {Kind::Image, kAvifImage}}},
      // nclx (exiftool -n: ColorPrimaries 12, TransferCharacteristics 13, MatrixCoefficients 6).
      {"heif/display-p3.avif",
       {{Kind::General, kAvifGeneral},
        {Kind::Image, With(kAvifImage, {{"ColorPrimaries", "Display P3"},
                                        {"TransferCharacteristics", "sRGB/sYCC"},
                                        {"ColorRange", "Limited"},
                                        {"ColorSpace", "Display P3"}})}}},
      // The alpha plane named by the CICP auxiliary type.
      {"heif/alpha.avif",
       {{Kind::General, kAvifGeneral}, {Kind::Image, With(kAvifImage, {{"Alpha", "Yes"}})}}},

      // The grid's description past the end of the file and no ispe: no size, the rest stays.
      {"heif/bad-iloc-outside.heic",
       {{Kind::General, HeicGeneral()},
        {Kind::Image, With(kStillImage, {{"Width", ""}, {"Height", ""}})}}},
      // A grid among its own inputs, a tile derived from the grid, an image auxiliary to itself:
      // the walk ends, the grid is coded as its first coded tile.
      {"heif/bad-reference-cycle.heic",
       {{Kind::General, HeicGeneral()}, {Kind::Image, With(kStillImage, {{"Width", "128"}})}}},
      // The meta box cut in the middle of iprp: items and the properties before the cut.
      {"heif/bad-truncated-meta.heic",
       {{Kind::General, HeicGeneral()},
        {Kind::Image, {{"Width", "32"}, {"Height", "32"}, {"Alpha", "No"}}}}},
  };
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HeifGolden, testing::ValuesIn(Cases()), GoldenName);

// Bytes of hand-made boxes, big-endian.
class Writer {
 public:
  Writer& Put(std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
      out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
  }
  Writer& Text(const std::string& text) {
    out_.insert(out_.end(), text.begin(), text.end());
    return *this;
  }
  Writer& Box(const char* type, const Writer& body) {
    Put(8 + body.out_.size(), 4).Text(std::string(type, 4));
    out_.insert(out_.end(), body.out_.begin(), body.out_.end());
    return *this;
  }
  Writer& FullBox(const char* type, unsigned version, unsigned flags, const Writer& body) {
    return Box(type, Writer().Put((version << 24) | flags, 4).Append(body));
  }
  Writer& Append(const Writer& other) {
    out_.insert(out_.end(), other.out_.begin(), other.out_.end());
    return *this;
  }
  const std::vector<std::uint8_t>& Bytes() const { return out_; }

 private:
  std::vector<std::uint8_t> out_;
};

// A HEIF file of one HEVC image, 64x48, with `properties` after its ispe, all associated with it
// in their order.
std::vector<std::uint8_t> OneImageFile(const std::vector<Writer>& properties) {
  Writer ipco;
  ipco.FullBox("ispe", 0, 0, Writer().Put(64, 4).Put(48, 4));
  Writer associations;
  associations.Put(1, 2).Put(1 + properties.size(), 1).Put(0x81, 1);
  for (std::size_t i = 0; i < properties.size(); ++i) {
    ipco.Append(properties[i]);
    associations.Put(0x80 | (i + 2), 1);
  }
  Writer meta;
  meta.FullBox("pitm", 0, 0, Writer().Put(1, 2))
      .FullBox("iinf", 0, 0,
               Writer().Put(1, 2).FullBox("infe", 2, 0,
                                          Writer().Put(1, 2).Put(0, 2).Text("hvc1").Put(0, 1)))
      .Box("iprp", Writer()
                       .Box("ipco", ipco)
                       .FullBox("ipma", 0, 0, Writer().Put(1, 4).Append(associations)));
  Writer file;
  file.Box("ftyp", Writer().Text("heic").Put(0, 4).Text("mif1heic")).FullBox("meta", 0, 0, meta);
  return file.Bytes();
}

Writer Rotation(unsigned quarterTurnsAnticlockwise) {
  return Writer().Box("irot", Writer().Put(quarterTurnsAnticlockwise, 1));
}
Writer Mirror(unsigned axis) { return Writer().Box("imir", Writer().Put(axis, 1)); }

// irot and imir apply in association order, each to what the ones before made; the result is
// worded as EXIF's orientation (irot counts anticlockwise, EXIF's names clockwise).
TEST(HeifTransforms, OrientationOfEachSequence) {
  const struct {
    std::vector<Writer> properties;
    const char* orientation;
  } cases[] = {
      {{}, ""},
      {{Rotation(0)}, "Horizontal (normal)"},
      {{Rotation(1)}, "Rotate 270 CW"},
      {{Rotation(2)}, "Rotate 180"},
      {{Rotation(3)}, "Rotate 90 CW"},
      {{Mirror(0)}, "Mirror horizontal"},
      {{Mirror(1)}, "Mirror vertical"},
      {{Rotation(1), Mirror(0)}, "Mirror horizontal and rotate 90 CW"},
      {{Mirror(0), Rotation(1)}, "Mirror horizontal and rotate 270 CW"},
      {{Rotation(3), Mirror(1)}, "Mirror horizontal and rotate 90 CW"},
      {{Mirror(0), Mirror(1)}, "Rotate 180"},
      {{Mirror(1), Mirror(1)}, "Horizontal (normal)"},
      {{Rotation(1), Rotation(2)}, "Rotate 90 CW"},
      // Reserved bits are not part of the angle or the axis; an empty property says nothing.
      {{Rotation(0xFD)}, "Rotate 270 CW"},
      {{Mirror(0xFE), Writer().Box("irot", Writer())}, "Mirror horizontal"},
  };
  for (const auto& c : cases) {
    const MediaReport report = AnalyseBytes(OneImageFile(c.properties));
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), "64");
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Orientation"), c.orientation)
        << c.properties.size() << " properties, expected " << c.orientation;
  }
}

Writer Nclx(unsigned primaries, unsigned transfer, unsigned matrix, unsigned fullRange) {
  return Writer().Box("colr", Writer()
                                  .Text("nclx")
                                  .Put(primaries, 2)
                                  .Put(transfer, 2)
                                  .Put(matrix, 2)
                                  .Put(fullRange << 7, 1));
}

// nclx's code points named as for video, the colour space they make; an ICC profile names the
// space over them; code points past 8 bits are reserved, not cut to 8 bits.
TEST(HeifColour, CodedDescriptionAndProfile) {
  // The smallest profile with a v2 description: header, a table of one tag, the tag.
  Writer profile;
  {
    Writer tag;
    tag.Text("desc").Put(0, 4).Put(9, 4).Text("Tiny RGB").Put(0, 1);
    const std::size_t tagOffset = 128 + 4 + 12;
    Writer header;
    header.Put(tagOffset + tag.Bytes().size(), 4).Put(0, 4).Put(0x02100000, 4);
    header.Text("mntrRGB XYZ ").Text(std::string(12, '\0')).Text("acsp");
    header.Text(std::string(128 - 40, '\0'));
    header.Put(1, 4).Text("desc").Put(tagOffset, 4).Put(tag.Bytes().size(), 4).Append(tag);
    profile.Box("colr", Writer().Text("prof").Append(header));
  }
  const struct {
    std::vector<Writer> properties;
    std::map<std::string, std::string> fields;
  } cases[] = {
      {{Nclx(1, 13, 0, 1)},
       {{"ColorPrimaries", "BT.709"},
        {"TransferCharacteristics", "sRGB/sYCC"},
        {"MatrixCoefficients", "Identity"},
        {"ColorRange", "Full"},
        {"ColorSpace", "sRGB"}}},
      {{Nclx(9, 16, 9, 0)},
       {{"ColorPrimaries", "BT.2020"},
        {"TransferCharacteristics", "PQ"},
        {"MatrixCoefficients", "BT.2020 non-constant"},
        {"ColorRange", "Limited"},
        {"ColorSpace", "BT.2100 PQ"}}},
      {{Nclx(257, 258, 262, 1)}, {{"ColorRange", "Full"}}},
      // The first nclx counts; a cut one says nothing.
      {{Nclx(12, 13, 6, 1), Nclx(1, 1, 1, 0)},
       {{"ColorPrimaries", "Display P3"},
        {"TransferCharacteristics", "sRGB/sYCC"},
        {"MatrixCoefficients", "BT.601"},
        {"ColorRange", "Full"},
        {"ColorSpace", "Display P3"}}},
      {{Writer().Box("colr", Writer().Text("nclx").Put(1, 2))}, {}},
      {{profile, Nclx(1, 13, 6, 1)},
       {{"ColorPrimaries", "BT.709"},
        {"TransferCharacteristics", "sRGB/sYCC"},
        {"MatrixCoefficients", "BT.601"},
        {"ColorRange", "Full"},
        {"ICCProfile", "Tiny RGB"},
        {"ColorSpace", "Tiny RGB"}}},
  };
  for (const auto& c : cases) {
    const MediaReport report = AnalyseBytes(OneImageFile(c.properties));
    for (const char* name : {"ColorPrimaries", "TransferCharacteristics", "MatrixCoefficients",
                             "ColorRange", "ICCProfile", "ColorSpace"}) {
      const auto found = c.fields.find(name);
      EXPECT_EQ(FieldOf(report, Kind::Image, 0, name),
                found == c.fields.end() ? std::string() : found->second)
          << name << " of case " << (&c - cases);
    }
  }
}

// A little-endian TIFF block whose IFD0 holds Make; 4 bytes of offset to the TIFF header
// before it, as an Exif item starts.
std::vector<std::uint8_t> ExifItemData(const std::string& make) {
  Writer tiff;
  tiff.Put(0, 4).Text("II").Put(0x2A00, 2).Put(0x08000000, 4);  // header, IFD0 at 8
  tiff.Put(0x0100, 2);                                          // one entry
  const std::uint32_t count = static_cast<std::uint32_t>(make.size() + 1);
  tiff.Put(0x0F01, 2).Put(0x0200, 2);  // Make, ASCII
  for (int i = 0; i < 4; ++i) tiff.Put((count >> (8 * i)) & 0xFF, 1);
  tiff.Put(26, 1).Put(0, 3);  // its text after the IFD: 8 + 2 + 12 + 4
  tiff.Put(0, 4).Text(make).Put(0, 1);
  return tiff.Bytes();
}

std::vector<std::uint8_t> XmpItemData() {
  const std::string packet =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
      "xmlns:tiff='http://ns.adobe.com/tiff/1.0/' tiff:Model='Xmp Model'/></rdf:RDF></x:xmpmeta>";
  return {packet.begin(), packet.end()};
}

// An item of a hand-made file: its type, its data in idat (or at an offset past the file's end)
// and the image its cdsc reference names (0: none).
struct MetadataItem {
  const char* type;
  std::vector<std::uint8_t> data;
  std::uint16_t describes = 0;
  bool outsideFile = false;
};

// A HEIF file of one HEVC image (item 1, 64x48), a thumbnail of it (item 2) and the metadata
// items from 3 on; an iref box only when some item has a reference.
std::vector<std::uint8_t> FileWithMetadata(const std::vector<MetadataItem>& items) {
  Writer infos;
  infos.FullBox("infe", 2, 0, Writer().Put(1, 2).Put(0, 2).Text("hvc1").Put(0, 1));
  infos.FullBox("infe", 2, 0, Writer().Put(2, 2).Put(0, 2).Text("hvc1").Put(0, 1));
  Writer locations, references, data;
  locations.Put(0x4400, 2).Put(items.size(), 2);
  bool referenced = false;
  references.Box("thmb", Writer().Put(2, 2).Put(1, 2).Put(1, 2));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MetadataItem& item = items[i];
    const std::uint16_t id = static_cast<std::uint16_t>(3 + i);
    Writer entry;
    entry.Put(id, 2).Put(0, 2).Text(item.type).Put(0, 1);
    if (std::string(item.type) == "mime") entry.Text("application/rdf+xml").Put(0, 1);
    infos.FullBox("infe", 2, 0, entry);
    const std::uint64_t offset = item.outsideFile ? 1u << 20 : data.Bytes().size();
    locations.Put(id, 2).Put(item.outsideFile ? 0 : 1, 2).Put(0, 2).Put(1, 2);
    locations.Put(offset, 4).Put(item.data.size(), 4);
    data.Append(Writer().Text(std::string(item.data.begin(), item.data.end())));
    if (item.describes != 0) {
      references.Box("cdsc", Writer().Put(id, 2).Put(1, 2).Put(item.describes, 2));
      referenced = true;
    }
  }
  Writer ipco;
  ipco.FullBox("ispe", 0, 0, Writer().Put(64, 4).Put(48, 4));
  Writer meta;
  meta.FullBox("pitm", 0, 0, Writer().Put(1, 2))
      .FullBox("iinf", 0, 0, Writer().Put(2 + items.size(), 2).Append(infos))
      .FullBox("iloc", 1, 0, locations)
      .Box("iprp", Writer()
                       .Box("ipco", ipco)
                       .FullBox("ipma", 0, 0, Writer().Put(1, 4).Put(1, 2).Put(1, 1).Put(0x81, 1)))
      .Box("idat", data);
  if (referenced) meta.FullBox("iref", 0, 0, references);
  Writer file;
  file.Box("ftyp", Writer().Text("heic").Put(0, 4).Text("mif1heic")).FullBox("meta", 0, 0, meta);
  return file.Bytes();
}

// The primary image's Exif and XMP: the items a cdsc reference ties to it, else those tied to no
// image; never those of another image; an item outside the file gives nothing, the rest stays.
TEST(HeifMetadataItems, PrimaryImagesExifAndXmp) {
  const struct {
    const char* label;
    std::vector<MetadataItem> items;
    const char* make;
    const char* model;
  } cases[] = {
      {"no iref at all",
       {{"Exif", ExifItemData("Loose")}, {"mime", XmpItemData()}},
       "Loose",
       "Xmp Model"},
      {"referenced", {{"Exif", ExifItemData("Tied"), 1}}, "Tied", ""},
      {"the referenced one over the loose one",
       {{"Exif", ExifItemData("Loose")}, {"Exif", ExifItemData("Tied"), 1}},
       "Tied",
       ""},
      {"the thumbnail's only",
       {{"Exif", ExifItemData("Thumb"), 2}, {"mime", XmpItemData(), 2}},
       "",
       ""},
      {"Exif outside the file",
       {{"Exif", ExifItemData("Lost"), 0, true}, {"mime", XmpItemData()}},
       "",
       "Xmp Model"},
      {"Exif offset past its data", {{"Exif", {0, 0, 0, 9, 'I', 'I'}}}, "", ""},
  };
  for (const auto& c : cases) {
    const MediaReport report = AnalyseBytes(FileWithMetadata(c.items));
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), "64") << c.label;
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "CameraMake"), c.make) << c.label;
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "CameraModel"), c.model) << c.label;
  }
}

// iloc in each version with each field width: the extents as read, base offset included.
TEST(HeifItems, LocationsOfEveryLayout) {
  struct Case {
    unsigned version;
    unsigned offsetSize, lengthSize, baseSize, indexSize;
    std::uint8_t method;
  };
  const Case cases[] = {
      {0, 4, 4, 0, 0, 0}, {0, 8, 8, 8, 0, 0}, {0, 0, 4, 4, 0, 0}, {1, 4, 0, 4, 4, 1},
      {1, 8, 4, 0, 8, 1}, {2, 4, 4, 4, 0, 0}, {2, 8, 8, 8, 4, 1},
  };
  for (const Case& c : cases) {
    const bool wideIds = c.version == 2;
    Writer iloc;
    iloc.Put((c.offsetSize << 12) | (c.lengthSize << 8) | (c.baseSize << 4) |
                 (c.version >= 1 ? c.indexSize : 0),
             2);
    iloc.Put(1, wideIds ? 4 : 2);  // item count
    iloc.Put(70000 % (wideIds ? 100000 : 65536), wideIds ? 4 : 2);
    if (c.version >= 1) iloc.Put(c.method, 2);
    iloc.Put(0, 2).Put(c.baseSize ? 1000 : 0, c.baseSize).Put(2, 2);
    for (std::uint64_t extent = 0; extent < 2; ++extent) {
      if (c.version >= 1) iloc.Put(9, c.indexSize);
      iloc.Put(c.offsetSize ? 10 * (extent + 1) : 0, c.offsetSize);
      iloc.Put(c.lengthSize ? 5 : 0, c.lengthSize);
    }
    const std::uint32_t id = wideIds ? 70000 : 70000 % 65536;
    Writer infe;
    if (wideIds)
      infe.FullBox("infe", 3, 1, Writer().Put(id, 4).Put(0, 2).Text("hvc1").Put(0, 1));
    else
      infe.FullBox("infe", 2, 1, Writer().Put(id, 2).Put(0, 2).Text("hvc1").Put(0, 1));
    Writer meta;
    meta.Put(0, 4)
        .FullBox("pitm", wideIds ? 1 : 0, 0, Writer().Put(id, wideIds ? 4 : 2))
        .FullBox("iloc", c.version, 0, iloc)
        .FullBox("iinf", 0, 0, Writer().Put(1, 2).Append(infe));
    const heif::ItemBoxes boxes = heif::ReadItemBoxes(meta.Bytes());
    const std::string label = "version " + std::to_string(c.version) + " sizes " +
                              std::to_string(c.offsetSize) + std::to_string(c.lengthSize) +
                              std::to_string(c.baseSize) + std::to_string(c.indexSize);
    ASSERT_EQ(boxes.items.size(), 1u) << label;
    const heif::Item& item = boxes.items[0];
    EXPECT_TRUE(boxes.hasPrimary) << label;
    EXPECT_EQ(boxes.primary, id) << label;
    EXPECT_EQ(item.id, id) << label;
    EXPECT_TRUE(item.hidden) << label;
    EXPECT_TRUE(item.located) << label;
    EXPECT_EQ(item.constructionMethod, c.version >= 1 ? c.method : 0) << label;
    ASSERT_EQ(item.extents.size(), 2u) << label;
    const std::uint64_t base = c.baseSize ? 1000 : 0;
    EXPECT_EQ(item.extents[0].offset, base + (c.offsetSize ? 10 : 0)) << label;
    EXPECT_EQ(item.extents[1].offset, base + (c.offsetSize ? 20 : 0)) << label;
    EXPECT_EQ(item.extents[1].length, c.lengthSize ? 5u : 0u) << label;
  }
}

// Field sizes other than 0, 4 and 8 are not valid: nothing is located. A version 3 box is
// unknown.
TEST(HeifItems, InvalidLocationLayouts) {
  for (const auto& [version, sizes] : std::vector<std::pair<unsigned, unsigned>>{
           {0, 0x3400}, {1, 0x4420 | 1}, {0, 0x4410}, {3, 0x4400}}) {
    Writer meta;
    meta.Put(0, 4)
        .FullBox("iinf", 0, 0,
                 Writer().Put(1, 2).FullBox("infe", 2, 0,
                                            Writer().Put(1, 2).Put(0, 2).Text("av01").Put(0, 1)))
        .FullBox("iloc", version, 0,
                 Writer()
                     .Put(sizes, 2)
                     .Put(1, 2)
                     .Put(1, 2)
                     .Put(0, version ? 2 : 0)
                     .Put(0, 2)
                     .Put(1, 2)
                     .Put(0, 4)
                     .Put(4, 4));
    const heif::ItemBoxes boxes = heif::ReadItemBoxes(meta.Bytes());
    ASSERT_EQ(boxes.items.size(), 1u);
    EXPECT_FALSE(boxes.items[0].located) << version << " " << std::hex << sizes;
  }
}

}  // namespace
}  // namespace vxa::test
