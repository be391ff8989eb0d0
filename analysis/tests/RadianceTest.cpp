// Radiance HDR: ImageMagick's RGBE file; size cross-checked with exiftool -n (ImageSize 8 6).
#include <gtest/gtest.h>

#include "ContainerGolden.h"

namespace vxa::test {
namespace {

// The single fixture: an 8 by 6 RGBE image whose General and Image tracks must report exactly
// these fields.
const GoldenFile kRadianceFiles[] = {
    {"images/pro-rgbe.hdr",
     {{Kind::General, {{"Format", "Radiance HDR"}}},
      {Kind::Image,
       {{"Format", "Radiance HDR"},
        {"Width", "8"},
        {"Height", "6"},
        {"BitDepth", "32"},
        {"ColorType", "RGB"},
        {"Compression", "RLE"}}}}},
};

// The parameter is one GoldenFile, so every entry of kRadianceFiles becomes its own case.
class RadianceFixture : public testing::TestWithParam<GoldenFile> {};

// ExpectGolden analyses the entry's file and checks its report against the entry's fields.
TEST_P(RadianceFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Radiance, RadianceFixture, testing::ValuesIn(kRadianceFiles), GoldenName);

}  // namespace
}  // namespace vxa::test
