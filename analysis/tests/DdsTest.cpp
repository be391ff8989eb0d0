// DDS: ImageMagick's DXT1 surface; cross-checked with ffprobe (dds, 8x6).
#include <gtest/gtest.h>

#include "ContainerGolden.h"

namespace vxa::test {
namespace {

// The DXT1 fixture's table: General names only the format, and every other catalogue field of both
// streams must be absent.
const GoldenFile kDdsFiles[] = {
    {"images/pro-dxt1.dds",
     {{Kind::General, {{"Format", "DDS"}}},
      {Kind::Image,
       {{"Format", "DDS"},
        {"Width", "8"},
        {"Height", "6"},
        {"Compression", "DXT1"},
        {"CompressionMode", "Lossy"},
        {"Alpha", "No"}}}}},
};

class DdsFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(DdsFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

// Each table entry becomes one test case, named by GoldenName from the fixture's path after its
// first slash.
INSTANTIATE_TEST_SUITE_P(Dds, DdsFixture, testing::ValuesIn(kDdsFiles), GoldenName);

}  // namespace
}  // namespace vxa::test
