// PCX: ImageMagick's 24-bit and palette files; cross-checked with exiftool -n (ImageSize 8 6) and
// ffprobe (pcx, rgb24 and pal8).
#include <gtest/gtest.h>

#include "ContainerGolden.h"

namespace vxa::test {
namespace {

const GoldenFile kPcxFiles[] = {
    {"images/pro-rgb.pcx",
     {{Kind::General, {{"Format", "PCX"}}},
      {Kind::Image,
       {{"Format", "PCX"},
        {"Width", "8"},
        {"Height", "6"},
        {"BitDepth", "24"},
        {"ColorType", "RGB"},
        {"Compression", "RLE"}}}}},
    {"images/pro-palette.pcx",
     {{Kind::General, {{"Format", "PCX"}}},
      {Kind::Image,
       {{"Format", "PCX"},
        {"Width", "8"},
        {"Height", "6"},
        {"BitDepth", "8"},
        {"ColorType", "Palette"},
        {"Compression", "RLE"}}}}},
};

class PcxFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(PcxFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Pcx, PcxFixture, testing::ValuesIn(kPcxFiles), GoldenName);

}  // namespace
}  // namespace vxa::test
