// PICT: ImageMagick's version 2 picture after its 512-byte preamble; cross-checked with ffprobe
// (qdraw, 8x6).
#include <gtest/gtest.h>

#include "ContainerGolden.h"

namespace vxa::test {
namespace {

const GoldenFile kPictFiles[] = {
    {"images/pro-rgb.pict",
     {{Kind::General, {{"Format", "PICT"}, {"FormatVersion", "2"}}},
      {Kind::Image, {{"Format", "PICT"}, {"Width", "8"}, {"Height", "6"}}}}},
};

class PictFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(PictFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Pict, PictFixture, testing::ValuesIn(kPictFiles), GoldenName);

}  // namespace
}  // namespace vxa::test
