// FITS: ImageMagick's 8-bit greyscale file; cross-checked with ffprobe (fits, 8x6, gray).
#include <gtest/gtest.h>

#include "ContainerGolden.h"

namespace vxa::test {
namespace {

const GoldenFile kFitsFiles[] = {
    {"images/pro-grey.fits",
     {{Kind::General, {{"Format", "FITS"}}},
      {Kind::Image, {{"Format", "FITS"}, {"Width", "8"}, {"Height", "6"}, {"BitDepth", "8"}}}}},
};

class FitsFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(FitsFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Fits, FitsFixture, testing::ValuesIn(kFitsFiles), GoldenName);

}  // namespace
}  // namespace vxa::test
