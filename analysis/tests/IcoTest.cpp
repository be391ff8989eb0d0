// ICO: ImageMagick's icon of three sizes, each an Image stream; cross-checked with ffprobe (three
// bmp streams: 8x6, 16x12, 32x32) and exiftool -n (ImageSize 8 6, the first).
#include <gtest/gtest.h>

#include "ContainerGolden.h"

namespace vxa::test {
namespace {

const GoldenFile kIcoFiles[] = {
    {"images/pro-three.ico",
     {{Kind::General, {{"Format", "ICO"}}},
      {Kind::Image, {{"Format", "BMP"}, {"Width", "8"}, {"Height", "6"}, {"BitDepth", "8"}}},
      {Kind::Image, {{"Format", "BMP"}, {"Width", "16"}, {"Height", "12"}, {"BitDepth", "32"}}},
      {Kind::Image, {{"Format", "BMP"}, {"Width", "32"}, {"Height", "32"}, {"BitDepth", "32"}}}}},
};

class IcoFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(IcoFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Ico, IcoFixture, testing::ValuesIn(kIcoFiles), GoldenName);

}  // namespace
}  // namespace vxa::test
