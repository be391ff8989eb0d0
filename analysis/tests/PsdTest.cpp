// PSD and PSB: the fixtures of make-pro-images.sh. Sizes, colour modes, depths and channel counts
// cross-checked with exiftool -n (ImageSize, ColorMode, BitDepth, NumChannels, XResolution) and
// ffprobe (psd: 8x6, gbrp, gray16be, gbrap); the EXIF and ICC profile are those exiftool wrote.
#include <gtest/gtest.h>

#include "ContainerGolden.h"
#include "FixtureSupport.h"
#include "formats/images/Psd.h"

namespace vxa::test {
namespace {

FieldMap Psd(const FieldMap& changes, const char* format = "PSD") {
  return With({{"Format", format},
               {"Width", "8"},
               {"Height", "6"},
               {"BitDepth", "8"},
               {"ColorType", "RGB"},
               {"Components", "3"},
               {"Alpha", "No"},
               {"Compression", "PackBits"},
               {"LayerCount", "1"}},
              changes);
}

const GoldenFile kPsdFiles[] = {
    {"images/pro-rgb8.psd",
     {{Kind::General, {{"Format", "PSD"}}},
      {Kind::Image, Psd({{"ResolutionX", "150"}, {"ResolutionY", "150"}})}}},
    {"images/pro-grey16.psd",
     {{Kind::General, {{"Format", "PSD"}}},
      {Kind::Image, Psd({{"BitDepth", "16"}, {"ColorType", "Greyscale"}, {"Components", "1"}})}}},
    // Two layers and an alpha channel; no resolution resource worth the name (1/65536 dpi).
    {"images/pro-layers.psd",
     {{Kind::General, {{"Format", "PSD"}}},
      {Kind::Image, Psd({{"Components", "4"}, {"Alpha", "Yes"}, {"LayerCount", "2"}})}}},
    {"images/pro-cmyk.psd",
     {{Kind::General, {{"Format", "PSD"}}},
      {Kind::Image, Psd({{"ColorType", "CMYK"}, {"Components", "4"}})}}},
    {"images/pro-large.psb", {{Kind::General, {{"Format", "PSB"}}}, {Kind::Image, Psd({}, "PSB")}}},
    {"images/pro-exif.psd",
     {{Kind::General,
       {{"Format", "PSD"},
        {"EncodedDate", "2024-03-05 06:07:08"},
        {"RecordingDevice", "Fixturecam FX 8"}}},
      {Kind::Image, Psd({{"CameraMake", "Fixturecam"},
                         {"CameraModel", "FX 8"},
                         {"DateTaken", "2024-03-05 06:07:08"},
                         {"ExposureTime", "0.01"},
                         {"FNumber", "4"},
                         {"ISO", "200"},
                         {"ICCProfile", "Fixture RGB v2"},
                         {"ColorSpace", "Fixture RGB v2"},
                         {"ResolutionX", "72"},
                         {"ResolutionY", "72"}})}}},
    // The first resource claims 2 GB in a file cut 200 bytes into its resources: the header's
    // fields and the resolution before it stand; the layers and image data are not there.
    {"images/pro-bad-resource.psd",
     {{Kind::General, {{"Format", "PSD"}}},
      {Kind::Image, Psd({{"Compression", ""},
                         {"LayerCount", ""},
                         {"ResolutionX", "150"},
                         {"ResolutionY", "150"}})}}},
};

class PsdFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(PsdFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Psd, PsdFixture, testing::ValuesIn(kPsdFiles), GoldenName);

// The hook for metadata readers: a resource's data where the file keeps it.
TEST(PsdResources, AreFoundWhereTheFileKeepsThem) {
  const std::string bytes = ReadFixture("images/pro-exif.psd");
  MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  const std::optional<PsdResource> exif = FindPsdResource(source, kPhotoshopExifResource);
  ASSERT_TRUE(exif.has_value());
  ASSERT_LE(exif->offset + 4, bytes.size());
  const std::string start = bytes.substr(static_cast<std::size_t>(exif->offset), 4);
  EXPECT_TRUE(start == std::string("MM\0*", 4) || start == std::string("II*\0", 4)) << start;
  const std::optional<PsdResource> resolution =
      FindPsdResource(source, kPhotoshopResolutionResource);
  ASSERT_TRUE(resolution.has_value());
  EXPECT_EQ(resolution->length, 16u);
  EXPECT_FALSE(FindPsdResource(source, kPhotoshopIptcResource).has_value());

  // A resource that claims more than its section holds is cut at the section's end.
  const std::string bad = ReadFixture("images/pro-bad-resource.psd");
  MemorySource badSource(Bytes(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size()));
  const auto u32 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<std::uint8_t>(bad[at])) << 24 |
           static_cast<std::size_t>(static_cast<std::uint8_t>(bad[at + 1])) << 16 |
           static_cast<std::size_t>(static_cast<std::uint8_t>(bad[at + 2])) << 8 |
           static_cast<std::uint8_t>(bad[at + 3]);
  };
  const std::size_t first = 26 + 4 + u32(26) + 4;  // the first resource block
  const auto id = static_cast<std::uint16_t>(static_cast<std::uint8_t>(bad[first + 4]) << 8 |
                                             static_cast<std::uint8_t>(bad[first + 5]));
  const std::optional<PsdResource> cut = FindPsdResource(badSource, id);
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->offset + cut->length, first + u32(first - 4));
  EXPECT_FALSE(FindPsdResource(badSource, kPhotoshopXmpResource).has_value());
}

}  // namespace
}  // namespace vxa::test
