// BigTIFF: ImageMagick's files (make-more-images.sh, its TIFF64 writer), read by the TIFF reader
// with 64-bit offsets; cross-checked with `exiftool -n` (BTF, ImageWidth 8, ImageHeight 6,
// PhotometricInterpretation 3 and 1, BitsPerSample 8 and 16, Compression 8 and 1).
#include <gtest/gtest.h>

#include "BuiltBytes.h"
#include "ImageGolden.h"
#include "metadata/ExifReader.h"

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

// The same EXIF block in both structures, big-endian: IFD0 with Make (pointed to), Orientation
// (inline) and the Exif pointer (LONG; BigTIFF's IFD8), the Exif directory with ISO (inline) and
// FNumber, a RATIONAL that BigTIFF's 8-byte value field holds inline where TIFF's points to it.
Bytes8 ExifStructure(bool big) {
  const int countSize = big ? 8 : 2, entryCount = big ? 8 : 4, field = big ? 8 : 4;
  const std::uint64_t entrySize = 4 + entryCount + field;
  const std::uint64_t ifd0 = big ? 16 : 8;
  const std::uint64_t exif = ifd0 + countSize + 3 * entrySize + field;
  const std::uint64_t make = exif + countSize + 2 * entrySize + field;
  const std::string_view makeText{"Maker Camera\0", 13};
  const std::uint64_t fNumber = make + makeText.size() + 1;
  Bytes8 block;
  if (big)
    block.Text("MM").Be(43, 2).Be(8, 2).Be(0, 2).Be(ifd0, 8);
  else
    block.Text("MM").Be(42, 2).Be(ifd0, 4);
  const auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint64_t count) -> Bytes8& {
    return block.Be(tag, 2).Be(type, 2).Be(count, entryCount);
  };
  block.Be(3, countSize);
  entry(0x010F, 2, makeText.size()).Be(make, field);  // Make
  entry(0x0112, 3, 1).Be(6, 2).Zeros(field - 2);      // Orientation: rotated 90 degrees
  entry(0x8769, big ? 18 : 4, 1).Be(exif, field);     // the Exif directory
  block.Be(0, field);
  block.Be(2, countSize);
  entry(0x829D, 5, 1);  // FNumber 28/10
  if (big)
    block.Be(28, 4).Be(10, 4);
  else
    block.Be(fNumber, 4);
  entry(0x8827, 3, 1).Be(400, 2).Zeros(field - 2);  // ISO
  block.Be(0, field);
  block.Text(makeText).Zeros(1);
  if (!big) block.Be(28, 4).Be(10, 4);
  return block;
}

TEST(BigTiff, ExifReadsAsFromAClassicTiff) {
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big ? "BigTIFF" : "TIFF");
    MediaReport report;
    ImageFields& image = report.Add<Kind::Image>();
    ASSERT_TRUE(ReadExif(ExifStructure(big).data, image, report.General()));
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "CameraMake"), "Maker Camera");
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Orientation"), "Rotate 90 CW");
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "FNumber"), "2.8");
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "ISO"), "400");
  }
}

}  // namespace
}  // namespace vxa::test
