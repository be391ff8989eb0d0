// QOI: ffmpeg's RGBA file; cross-checked with ffprobe (qoi, 8x6, rgba).
#include <gtest/gtest.h>

#include "ContainerGolden.h"

namespace vxa::test {
namespace {

// One entry per fixture: the path under the fixtures, then the expected General stream and its one
// Image stream, each with the field values the report must give.
const GoldenFile kQoiFiles[] = {
    {"images/pro-rgba.qoi",
     {{Kind::General, {{"Format", "QOI"}}},
      {Kind::Image,
       {{"Format", "QOI"},
        {"Width", "8"},
        {"Height", "6"},
        {"BitDepth", "8"},
        {"ColorType", "RGBA"},
        {"Components", "4"},
        {"Compression", "QOI"},
        {"CompressionMode", "Lossless"},
        {"Alpha", "Yes"},
        {"ColorSpace", "sRGB"}}}}},
};

// Carries no state of its own; each test gets its GoldenFile through GetParam().
class QoiFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(QoiFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

// Runs the test once for each entry of kQoiFiles, with GoldenName giving each run its name.
INSTANTIATE_TEST_SUITE_P(Qoi, QoiFixture, testing::ValuesIn(kQoiFiles), GoldenName);

}  // namespace
}  // namespace vxa::test
