// HEIF images (HEIC, AVIF): the fields of every fixture against a golden table naming every field
// each stream holds, the bad files with what they still give, and the item boxes read by hand
// for the layouts no encoder here writes (iloc versions and field sizes, 32-bit item IDs).
// Expected values were checked with exiftool -n (ImageSpatialExtent, ImagePixelDepth, the HEVC
// and AV1 configuration, AuxiliaryImageType) and heif-info.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ContainerGolden.h"
#include "HeifItems.h"

namespace vxa::test {
namespace {

FieldMap HeicGeneral() {
  return {{"Format", "HEIF"}, {"CodecID", "heic"}, {"CompatibleBrands", "mif1/heic/miaf"}};
}

const FieldMap kStillImage = {
    {"Format", "HEVC"},   {"FormatProfile", "Main Still@L1@Main"},
    {"Width", "64"},      {"Height", "48"},
    {"BitDepth", "8"},    {"ChromaSubsampling", "4:2:0"},
    {"ColorType", "YUV"}, {"Alpha", "No"},
};

class HeifGolden : public testing::TestWithParam<GoldenFile> {};

TEST_P(HeifGolden, Fields) { ExpectGolden(GetParam()); }

const FieldMap kAvifGeneral = {
    {"Format", "AVIF"}, {"CodecID", "avif"}, {"CompatibleBrands", "avif/mif1/miaf"}};
const FieldMap kAvifImage = {
    {"Format", "AV1"}, {"FormatProfile", "Main@L2.0"}, {"Width", "64"},      {"Height", "48"},
    {"BitDepth", "8"}, {"ChromaSubsampling", "4:2:0"}, {"ColorType", "YUV"}, {"Alpha", "No"},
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
                                         {"ColorType", "Y"}})}}},
      // With an Exif item (from the JPEG it was made of); exiftool -n: Make, Model,
      // DateTimeOriginal, ColorSpace 65535.
      {"heif/exif.heic",
       {{Kind::General, HeicGeneral()},
        {Kind::Image, With(kStillImage, {{"Width", "32"},
                                         {"Height", "32"},
                                         {"CameraMake", "FixtureMake"},
                                         {"CameraModel", "Fixture Model"},
                                         {"DateTaken", "2024-05-06 07:08:09"},
                                         {"ColorSpace", "Uncalibrated"}})}}},
      // Two images, the primary one first; heif-enc repeats the brands for the second.
      {"heif/two-images.heic",
       {{Kind::General,
         With(HeicGeneral(), {{"CompatibleBrands", "mif1/heic/miaf/mif1/heic/miaf"}})},
        {Kind::Image, kStillImage},
        {Kind::Image, kAlphaImage}}},
      {"heif/still.avif", {{Kind::General, kAvifGeneral}, {Kind::Image, kAvifImage}}},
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
