// SGI: ImageMagick's RLE RGB file; cross-checked with ffprobe (sgi, 8x6, rgb24).
#include <gtest/gtest.h>

#include "ContainerGolden.h"

namespace vxa::test {
namespace {

const GoldenFile kSgiFiles[] = {
    {"images/pro-rle.sgi",
     {{Kind::General, {{"Format", "SGI"}}},
      {Kind::Image,
       {{"Format", "SGI"},
        {"Width", "8"},
        {"Height", "6"},
        {"BitDepth", "8"},
        {"ColorType", "RGB"},
        {"Components", "3"},
        {"Compression", "RLE"},
        {"Alpha", "No"}}}}},
};

class SgiFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(SgiFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Sgi, SgiFixture, testing::ValuesIn(kSgiFiles), GoldenName);

}  // namespace
}  // namespace vxa::test
