// MIE: exiftool's files (make-more-images.sh): a JPEG's metadata copied into MIE, with the Image
// and Camera groups set, with the metadata group compressed, and with the JPEG itself inside (its
// Image group's size renamed away); cross-checked with `exiftool -n` (MIE, ImageSize 8 6 for each,
// Make "Fixturecam", Model "FX 8", ColorSpace sRGB, SubfileType JPEG).
#include <gtest/gtest.h>

#include "BuiltBytes.h"
#include "ImageGolden.h"

namespace vxa::test {
namespace {

const FieldMap kMie = {{"Format", "MIE"}, {"Width", "8"}, {"Height", "6"}};

const GoldenFile kMieFiles[] = {
    {"images/more-plain.mie", {{Kind::General, {{"Format", "MIE"}}}, {Kind::Image, kMie}}},
    {"images/more-meta.mie",
     {{Kind::General, {{"Format", "MIE"}}},
      {Kind::Image,
       With(kMie,
            {{"CameraMake", "Fixturecam"}, {"CameraModel", "FX 8"}, {"ColorSpace", "sRGB"}})}}},
    {"images/more-compressed.mie", {{Kind::General, {{"Format", "MIE"}}}, {Kind::Image, kMie}}},
    {"images/more-embedded.mie",
     {{Kind::General, {{"Format", "MIE"}}}, {Kind::Image, With(kMie, {{"Format", "JPEG"}})}}},
};

class MieFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(MieFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Mie, MieFixture, testing::ValuesIn(kMieFiles), GoldenName);

// Built from the MIE layout (elements of '~', format, tag length, data length; 0xFE: a 4-byte
// length after the tag; groups ended by "~\0\0\0"): a little-endian file, an element whose length
// runs past the file, groups that never end.
TEST(Mie, ReadsEitherByteOrderAndStopsAtBadElements) {
  Bytes8 file;
  file.Text("~").Le(0x18, 1).Le(4, 1).Le(0, 1).Text("0MIE");
  file.Text("~").Le(0x18, 1).Le(4, 1).Le(0, 1).Text("Meta");
  file.Text("~").Le(0x18, 1).Le(5, 1).Le(0, 1).Text("Image");
  file.Text("~").Le(0x42, 1).Le(9, 1).Le(0xFE, 1).Text("ImageSize").Le(8, 4).Le(640, 4).Le(480, 4);
  file.Text("~").Le(0, 1).Le(0, 1).Le(0, 1);
  const MediaReport report = AnalyseBytes(file.data);
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), "640");
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Height"), "480");

  Bytes8 overlong = file;
  overlong.data[25 + 4 + 9 + 3] = 0x7F;  // the ImageSize's 4-byte length, past the file
  ExpectReport(AnalyseBytes(overlong.data), OneImage("MIE", {{"Format", "MIE"}}));

  Bytes8 endless;  // groups nested past any real depth, none ended
  endless.Text("~").Le(0x10, 1).Le(4, 1).Le(0, 1).Text("0MIE");
  for (int i = 0; i < 5000; ++i) endless.Text("~").Le(0x10, 1).Le(4, 1).Le(0, 1).Text("Meta");
  ExpectReport(AnalyseBytes(endless.data), OneImage("MIE", {{"Format", "MIE"}}));
}

}  // namespace
}  // namespace vxa::test
