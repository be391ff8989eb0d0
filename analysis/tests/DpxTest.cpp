// DPX: ImageMagick's 10-bit RGB file; cross-checked with exiftool -n (ImageSize 8 6, BitDepth 10)
// and ffprobe (dpx, gbrp10le).
#include <gtest/gtest.h>

#include "ContainerGolden.h"

namespace vxa::test {
namespace {

const GoldenFile kDpxFiles[] = {
    {"images/pro-10bit.dpx",
     {{Kind::General, {{"Format", "DPX"}, {"FormatVersion", "2.0"}}},
      {Kind::Image,
       {{"Format", "DPX"},
        {"Width", "8"},
        {"Height", "6"},
        {"BitDepth", "10"},
        {"ColorType", "RGB"},
        {"Components", "3"},
        {"Compression", "None"},
        {"Alpha", "No"}}}}},
};

class DpxFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(DpxFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Dpx, DpxFixture, testing::ValuesIn(kDpxFiles), GoldenName);

}  // namespace
}  // namespace vxa::test
