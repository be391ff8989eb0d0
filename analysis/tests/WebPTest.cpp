// WebP: the fields of every fixture against a golden table naming every field of General and the
// Image stream (ImageGolden.h). Expected values were cross-checked with ImageMagick's identify,
// ffprobe and exiftool -n.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ImageGolden.h"

namespace vxa::test {
namespace {

// webp-lossy.webp: a lossy 8-bit still of 67x41.
const FieldMap kLossy = {{"Width", "67"},
                         {"Height", "41"},
                         {"BitDepth", "8"},
                         {"Compression", "VP8"},
                         {"CompressionMode", "Lossy"},
                         {"Alpha", "No"},
                         {"Animated", "No"},
                         {"FrameCount", "1"}};

std::vector<GoldenFile> Files() {
  return ImageGoldens({
      {"images/webp-lossy.webp", "WebP", kLossy},
      {"images/webp-lossless.webp",
       "WebP",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "8"},
        {"Compression", "VP8L"},
        {"CompressionMode", "Lossless"},
        {"Alpha", "Yes"},
        {"Animated", "No"},
        {"FrameCount", "1"}}},
      {"images/webp-alpha.webp", "WebP", With(kLossy, {{"Alpha", "Yes"}})},
      {"images/webp-animated.webp",
       "WebP",
       {{"Width", "36"},
        {"Height", "28"},
        {"BitDepth", "8"},
        {"Compression", "VP8"},
        {"CompressionMode", "Lossy"},
        {"Alpha", "No"},
        {"Animated", "Yes"},
        {"FrameCount", "4"}}},
      {"images/webp-truncated.webp", "WebP", {}},
      // VP8X with ICCP and EXIF chunks.
      {"images/webp-meta.webp", "WebP",
       With(With(kLittleEndianExif, kV2Profile), {{"Width", "45"},
                                                  {"Height", "29"},
                                                  {"BitDepth", "8"},
                                                  {"Compression", "VP8"},
                                                  {"CompressionMode", "Lossy"},
                                                  {"Alpha", "No"},
                                                  {"Animated", "No"},
                                                  {"FrameCount", "1"}}),
       kLittleEndianExifGeneral},
  });
}

class WebPFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(WebPFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(WebP, WebPFixture, testing::ValuesIn(Files()), GoldenName);

}  // namespace
}  // namespace vxa::test
