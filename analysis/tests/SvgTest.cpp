// SVG: a hand-written drawing of make-pro-images.sh; width and height as exiftool -n gives them
// (120 and 80.5).
#include <gtest/gtest.h>

#include "ContainerGolden.h"

namespace vxa::test {
namespace {

const GoldenFile kSvgFiles[] = {
    {"images/pro-viewbox.svg",
     {{Kind::General, {{"Format", "SVG"}}},
      {Kind::Image,
       {{"Format", "SVG"}, {"Width", "120"}, {"Height", "80.5"}, {"ViewBox", "0 0 240 161"}}}}},
};

class SvgFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(SvgFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Svg, SvgFixture, testing::ValuesIn(kSvgFiles), GoldenName);

}  // namespace
}  // namespace vxa::test
