// JPEG XR: JxrEncApp's lossless 24-bit BGR file; cross-checked with exiftool -n (ImageSize 8 6,
// PixelFormat 12, resolution 96).
#include <gtest/gtest.h>

#include "ContainerGolden.h"

namespace vxa::test {
namespace {

const GoldenFile kJpegXrFiles[] = {
    {"images/pro-rgb.jxr",
     {{Kind::General, {{"Format", "JPEG XR"}}},
      {Kind::Image,
       {{"Format", "JPEG XR"},
        {"Width", "8"},
        {"Height", "6"},
        {"BitDepth", "8"},
        {"ColorType", "RGB"},
        {"Alpha", "No"},
        {"ResolutionX", "96"},
        {"ResolutionY", "96"}}}}},
};

class JpegXrFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(JpegXrFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(JpegXr, JpegXrFixture, testing::ValuesIn(kJpegXrFiles), GoldenName);

}  // namespace
}  // namespace vxa::test
