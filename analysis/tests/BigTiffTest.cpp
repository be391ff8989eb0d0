// BigTIFF: ImageMagick's files (make-more-images.sh, its TIFF64 writer), read by the TIFF reader
// with 64-bit offsets; cross-checked with `exiftool -n` (BTF, ImageWidth 8, ImageHeight 6,
// PhotometricInterpretation 3 and 1, BitsPerSample 8 and 16, Compression 8 and 1).
#include <gtest/gtest.h>

#include "BuiltBytes.h"
#include "ImageGolden.h"

namespace vxa::test {
namespace {

const FieldMap kBigTiff = {{"Format", "TIFF"}, {"FormatProfile", "BigTIFF"}};

const GoldenFile kBigTiffFiles[] = {
    {"images/more-rgb.btf",
     {{Kind::General, kBigTiff},
      {Kind::Image,
       {{"Format", "TIFF"},
        {"Width", "8"},
        {"Height", "6"},
        {"BitDepth", "8"},
        {"ColorType", "Palette"},
        {"Components", "1"},
        {"Compression", "Deflate"},
        {"Alpha", "No"}}}}},
    {"images/more-grey16.btf",
     {{Kind::General, kBigTiff},
      {Kind::Image,
       {{"Format", "TIFF"},
        {"Width", "8"},
        {"Height", "6"},
        {"BitDepth", "16"},
        {"ColorType", "Greyscale"},
        {"Components", "1"},
        {"Compression", "None"},
        {"Alpha", "No"}}}}},
    // Cut after three entries of the first directory: what they say, no defaults.
    {"images/more-cut.btf",
     {{Kind::General, kBigTiff},
      {Kind::Image, {{"Format", "TIFF"}, {"Width", "8"}, {"Height", "6"}, {"BitDepth", "8"}}}}},
};

class BigTiffFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(BigTiffFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(BigTiff, BigTiffFixture, testing::ValuesIn(kBigTiffFiles), GoldenName);

// Built from the BigTIFF layout (the header's offset size 8, a 64-bit entry count, 20-byte entries
// with 8-byte values inline, LONG8 values): big-endian, a width held as LONG8.
TEST(BigTiff, ReadsLong8ValuesAndRefusesAnotherOffsetSize) {
  Bytes8 file;
  file.Text("MM").Be(43, 2).Be(8, 2).Be(0, 2).Be(16, 8);
  file.Be(2, 8);
  file.Be(256, 2).Be(16, 2).Be(1, 8).Be(70000, 8);               // ImageWidth, LONG8
  file.Be(257, 2).Be(3, 2).Be(1, 8).Be(0x00050000, 4).Be(0, 4);  // ImageLength, SHORT 5
  file.Be(0, 8);
  const MediaReport report = AnalyseBytes(file.data);
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "FormatProfile"), "BigTIFF");
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), "70000");
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Height"), "5");

  file.data[5] = 4;  // offsets of 4 bytes: not BigTIFF's, and not recognised as TIFF
  EXPECT_EQ(FieldOf(AnalyseBytes(file.data), Kind::General, 0, "Format"), "");
  // An entry count past the file: the entries it holds.
  Bytes8 counted = file;
  counted.data[5] = 8;
  counted.data[16] = 0x7F;
  const MediaReport cut = AnalyseBytes(counted.data);
  EXPECT_EQ(FieldOf(cut, Kind::Image, 0, "Width"), "70000");
  EXPECT_EQ(FieldOf(cut, Kind::Image, 0, "Alpha"), "");
}

}  // namespace
}  // namespace vxa::test
