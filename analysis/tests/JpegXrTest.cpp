// JPEG XR: JxrEncApp's lossless 24-bit BGR file; cross-checked with exiftool -n (ImageSize 8 6,
// PixelFormat 12, resolution 96). Its camera tags, EXIF and XMP read as exiftool reads them; a
// built file whose EXIF pointer and XMP packet lie outside it keeps the rest.
#include <gtest/gtest.h>

#include "BuiltBytes.h"
#include "ContainerGolden.h"

namespace vxa::test {
namespace {

// pro-rgb.jxr as made, and the fields its tagged copy shares with it.
const FieldMap kRgbImage = {{"Format", "JPEG XR"}, {"Width", "8"},       {"Height", "6"},
                            {"BitDepth", "8"},     {"ColorType", "RGB"}, {"Alpha", "No"},
                            {"ResolutionX", "96"}, {"ResolutionY", "96"}};

const GoldenFile kJpegXrFiles[] = {
    {"images/pro-rgb.jxr", {{Kind::General, {{"Format", "JPEG XR"}}}, {Kind::Image, kRgbImage}}},
    // The same image with exiftool's Make, Model, DateTimeOriginal, GPS position and XMP title
    // (exiftool -n: ColorSpace 65535, GPSLatitude 51.5, GPSLongitude -0.12).
    {"images/pro-photo.jxr",
     {{Kind::General,
       {{"Format", "JPEG XR"},
        {"RecordingDevice", "FixtureMake Fixture Model"},
        {"EncodedDate", "2024-05-06 07:08:09"},
        {"Location", "+51.500000-000.120000/"}}},
      {Kind::Image, With(kRgbImage, {{"CameraMake", "FixtureMake"},
                                     {"CameraModel", "Fixture Model"},
                                     {"DateTaken", "2024-05-06 07:08:09"},
                                     {"GPSLatitude", "51.5"},
                                     {"GPSLongitude", "-0.12"},
                                     {"Location", "+51.500000-000.120000/"},
                                     {"ColorSpace", "Uncalibrated"},
                                     {"Title", "Xmp Title"}})}}},
};

class JpegXrFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(JpegXrFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(JpegXr, JpegXrFixture, testing::ValuesIn(kJpegXrFiles), GoldenName);

// The EXIF pointer and the XMP packet past the end of the file: the size and the camera tag
// inside the directory stay.
TEST(JpegXrMetadata, PointersOutsideTheFileKeepTheRest) {
  Bytes8 file;
  file.Text("II\xBC\x01").Le(8, 4).Le(5, 2);
  file.Le(0x010F, 2).Le(2, 2).Le(3, 4).Text("Ab").Zeros(2);  // Make, ASCII inline
  file.Le(0x02BC, 2).Le(1, 2).Le(100, 4).Le(0x7FFFFF00, 4);  // XMP
  file.Le(0x8769, 2).Le(4, 2).Le(1, 4).Le(0x7FFFFFF0, 4);    // EXIF pointer
  file.Le(0xBC80, 2).Le(3, 2).Le(1, 4).Le(8, 4);             // width
  file.Le(0xBC81, 2).Le(3, 2).Le(1, 4).Le(6, 4);             // height
  file.Le(0, 4);
  const MediaReport report = AnalyseBytes(file.data);
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), "8");
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Height"), "6");
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "CameraMake"), "Ab");
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "DateTaken"), "");
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Title"), "");
}

}  // namespace
}  // namespace vxa::test
