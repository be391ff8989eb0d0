// Portable Float Maps: ImageMagick's files (make-more-images.sh), read with the Netpbm formats;
// cross-checked with `exiftool -n` (PFM, ImageWidth 8, ImageHeight 6, ColorSpace PF or Pf,
// ByteOrder 1.0 or -1.0).
#include <gtest/gtest.h>

#include "BuiltBytes.h"
#include "ImageGolden.h"

namespace vxa::test {
namespace {

const FieldMap kRgb = {{"Format", "PFM"},  {"Width", "8"},       {"Height", "6"},
                       {"BitDepth", "32"}, {"ColorType", "RGB"}, {"Components", "3"},
                       {"Alpha", "No"}};

const GoldenFile kPfmFiles[] = {
    {"images/more-rgb.pfm", {{Kind::General, {{"Format", "PFM"}}}, {Kind::Image, kRgb}}},
    {"images/more-rgb-le.pfm", {{Kind::General, {{"Format", "PFM"}}}, {Kind::Image, kRgb}}},
    {"images/more-grey.pfm",
     {{Kind::General, {{"Format", "PFM"}}},
      {Kind::Image, With(kRgb, {{"ColorType", "Greyscale"}, {"Components", "1"}})}}},
    // The header cut before its scale: the format alone.
    {"images/more-cut.pfm",
     {{Kind::General, {{"Format", "PFM"}}}, {Kind::Image, {{"Format", "PFM"}}}}},
};

class PfmFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(PfmFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Pfm, PfmFixture, testing::ValuesIn(kPfmFiles), GoldenName);

// Headers whose scale is not a number other than zero, or is cut, are not taken for a size.
TEST(Pfm, TheScaleMustBeANumberOtherThanZero) {
  struct Case {
    const char* header;
    bool sized;
  };
  for (const Case& c :
       {Case{"PF\n4 2\n-1.0\n", true}, Case{"Pf 4 2 0.5e2 ", true}, Case{"PF\n4 2\n0.000\n", false},
        Case{"PF\n4 2\nabc\n", false}, Case{"PF\n4 2\n-\n", false}, Case{"PF\n4 2\n-1.0", false}}) {
    const std::string_view header(c.header);
    const MediaReport report = AnalyseBytes(header);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Format"), "PFM") << c.header;
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), c.sized ? "4" : "") << c.header;
  }
}

}  // namespace
}  // namespace vxa::test
