// TIFF: the fields of every fixture against a golden table naming every field of General and the
// Image stream (ImageGolden.h). Expected values were cross-checked with ImageMagick's identify and
// exiftool -n (resolution in dots per inch, EXIF dates with '-' between the date's parts).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ImageGolden.h"

namespace vxa::test {
namespace {

// tiff-meta.tif: IFD0's own camera and resolution tags, the ICC profile as tag 34675 (v4, over
// EXIF's "uncalibrated"), Exif and GPS sub-directories; big-endian.
const FieldMap kTiffMeta = {{"Width", "45"},
                            {"Height", "29"},
                            {"BitDepth", "16"},
                            {"Compression", "None"},
                            {"Components", "3"},
                            {"ColorType", "RGB"},
                            {"Alpha", "No"},
                            {"CameraMake", "NIKON"},
                            {"CameraModel", "COOLPIX P1000"},
                            {"Software", "Fixture TIFF"},
                            {"DateTaken", "2021-11-30 23:59:58"},
                            {"Orientation", "Rotate 180"},
                            {"Flash", "No Flash"},
                            {"ExposureTime", "0.0003125"},
                            {"FNumber", "5.6"},
                            {"ISO", "100"},
                            {"FocalLength", "539"},
                            {"FocalLength35mm", "3000"},
                            {"GPSLatitude", "0.5"},
                            {"GPSLongitude", "-0.25"},
                            {"Location", "+00.500000-000.250000/"},
                            {"ICCProfile", "Fixture Display P3 v4"},
                            {"ColorSpace", "Fixture Display P3 v4"},
                            {"ResolutionX", "72"},
                            {"ResolutionY", "72"},
                            {"Author", "B. Fixture"},
                            {"Copyright", "Public domain"}};
const FieldMap kTiffMetaGeneral = {{"EncodedDate", "2021-11-30 23:59:58"},
                                   {"Location", "+00.500000-000.250000/"},
                                   {"RecordingDevice", "NIKON COOLPIX P1000"},
                                   {"TaggedDate", "2021-12-01 13:00:00 UTC"},
                                   {"WritingApplication", "Fixture TIFF"}};

std::vector<GoldenFile> Files() {
  return ImageGoldens({
      // ImageMagick writes the orientation tag.
      {"images/tiff-lzw-le.tif",
       "TIFF",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "8"},
        {"Compression", "LZW"},
        {"Components", "3"},
        {"ColorType", "RGB"},
        {"Alpha", "No"},
        {"Orientation", "Horizontal (normal)"}}},
      {"images/tiff-none-be.tif",
       "TIFF",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "16"},
        {"Compression", "None"},
        {"Components", "3"},
        {"ColorType", "RGB"},
        {"Alpha", "No"},
        {"Orientation", "Horizontal (normal)"}}},
      {"images/tiff-grey16-deflate.tif",
       "TIFF",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "16"},
        {"Compression", "Deflate"},
        {"Components", "1"},
        {"ColorType", "Greyscale"},
        {"Alpha", "No"},
        {"Orientation", "Horizontal (normal)"}}},
      {"images/tiff-rgba-packbits.tif",
       "TIFF",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "16"},
        {"Compression", "PackBits"},
        {"Components", "4"},
        {"ColorType", "RGBA"},
        {"Alpha", "Yes"},
        {"Orientation", "Horizontal (normal)"}}},
      {"images/tiff-cmyk-jpeg.tif",
       "TIFF",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "8"},
        {"Compression", "JPEG"},
        {"Components", "4"},
        {"ColorType", "CMYK"},
        {"Alpha", "No"},
        {"Orientation", "Horizontal (normal)"}}},
      {"images/tiff-palette.tif",
       "TIFF",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "4"},
        {"Compression", "None"},
        {"Components", "1"},
        {"ColorType", "Palette"},
        {"Alpha", "No"},
        {"Orientation", "Horizontal (normal)"}}},
      // The first directory lies past the end of the file: nothing but the format.
      {"images/tiff-bad-offset.tif", "TIFF", {}},
      // Cut after three entries (width, length, bits per sample whose values lie past the cut):
      // what they say, and no defaults for the tags that may have been lost.
      {"images/tiff-truncated-ifd.tif", "TIFF", {{"Width", "67"}, {"Height", "41"}}},
      {"images/tiff-meta.tif", "TIFF", kTiffMeta, kTiffMetaGeneral},
      // Its copy with values outside EXIF's tables (their numbers), the tables' "not defined"
      // and an unknown distance (none), and DNG's serial number and lens range in IFD0
      // (exiftool: MeteringMode Unknown (9), LightSource Other, SceneCaptureType Other,
      // WhiteBalance Unknown (7); -n: ExposureCompensation 0, CameraSerialNumber SN42,
      // DNGLensInfo 24 70 2.8 4).
      {"images/exif-shot.tif", "TIFF",
       With(kTiffMeta, {{"MeteringMode", "9"},
                        {"LightSource", "Other light source"},
                        {"ExposureBias", "0"},
                        {"SceneCaptureType", "4"},
                        {"WhiteBalance", "7"},
                        {"SerialNumber", "SN42"},
                        {"LensInfo", "24-70mm f/2.8-4"}}),
       kTiffMetaGeneral},
  });
}

class TiffFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(TiffFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Tiff, TiffFixture, testing::ValuesIn(Files()), GoldenName);

}  // namespace
}  // namespace vxa::test
