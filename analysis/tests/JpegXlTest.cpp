// JPEG XL: the fields of every fixture against a golden table naming every field of General and
// the Image stream (ImageGolden.h). Expected values were cross-checked with jxlinfo and
// exiftool -n.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ImageGolden.h"

namespace vxa::test {
namespace {

// A 45x29 JPEG XL, as jxlinfo describes most of them: 16-bit RGB, still.
FieldMap JpegXl(const FieldMap& changes) {
  return With({{"Width", "45"},
               {"Height", "29"},
               {"BitDepth", "16"},
               {"ColorType", "RGB"},
               {"Alpha", "No"},
               {"Animated", "No"}},
              changes);
}

std::vector<GoldenFile> Files() {
  return ImageGoldens({
      // JPEG XL: sizes in 9 bits, as multiples of 8 with a 4:3 ratio, in 13 bits; alpha; 16-bit
      // grey (both in the container); animation.
      {"images/jxl-rgb.jxl", "JPEG XL", JpegXl({})},
      {"images/jxl-ratio-div8.jxl", "JPEG XL", JpegXl({{"Width", "64"}, {"Height", "48"}})},
      {"images/jxl-wide.jxl", "JPEG XL",
       JpegXl({{"Width", "1000"}, {"Height", "6"}, {"BitDepth", "4"}, {"ColorType", "Greyscale"}})},
      {"images/jxl-alpha.jxl", "JPEG XL", JpegXl({{"Alpha", "Yes"}, {"ColorType", "RGBA"}})},
      {"images/jxl-grey16.jxl", "JPEG XL", JpegXl({{"ColorType", "Greyscale"}})},
      {"images/jxl-animated.jxl", "JPEG XL",
       JpegXl({{"Width", "40"}, {"Height", "24"}, {"BitDepth", "8"}, {"Animated", "Yes"}})},
      // The container: an uncompressed Exif box and jxlc; cjxl's JPEG transcode, whose codestream
      // is in two jxlp parts and gives the orientation (its Exif box is Brotli-compressed: not
      // read); the container cut inside its codestream box, whose Exif box is whole.
      {"images/jxl-container-exif.jxl", "JPEG XL", JpegXl(kLittleEndianExif),
       kLittleEndianExifGeneral},
      {"images/jxl-container-parts.jxl", "JPEG XL",
       JpegXl({{"BitDepth", "8"}, {"Orientation", "Rotate 90 CW"}})},
      {"images/jxl-container-truncated.jxl", "JPEG XL", kLittleEndianExif,
       kLittleEndianExifGeneral},
      {"images/jxl-truncated.jxl", "JPEG XL", {}},
  });
}

class JpegXlFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(JpegXlFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(JpegXl, JpegXlFixture, testing::ValuesIn(Files()), GoldenName);

}  // namespace
}  // namespace vxa::test
