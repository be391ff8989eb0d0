// TGA: ImageMagick's files, recognised by their header alone; cross-checked with ffprobe (targa,
// 8x6, bgr24 and bgra).
#include <gtest/gtest.h>

#include "ContainerGolden.h"

namespace vxa::test {
namespace {

// Two fixtures of the same 8x6 size, one uncompressed 24-bit RGB and one RLE-compressed 32-bit
// RGBA, so the Compression and Alpha fields each meet both of their values.
const GoldenFile kTgaFiles[] = {
    {"images/pro-rgb.tga",
     {{Kind::General, {{"Format", "TGA"}}},
      {Kind::Image,
       {{"Format", "TGA"},
        {"Width", "8"},
        {"Height", "6"},
        {"BitDepth", "24"},
        {"ColorType", "RGB"},
        {"Compression", "None"},
        {"Alpha", "No"}}}}},
    {"images/pro-rle.tga",
     {{Kind::General, {{"Format", "TGA"}}},
      {Kind::Image,
       {{"Format", "TGA"},
        {"Width", "8"},
        {"Height", "6"},
        {"BitDepth", "32"},
        {"ColorType", "RGBA"},
        {"Compression", "RLE"},
        {"Alpha", "Yes"}}}}},
};

// The fixture adds nothing; TestWithParam hands each test its GoldenFile through GetParam.
class TgaFixture : public testing::TestWithParam<GoldenFile> {};

// Each table entry becomes one test, which passes its whole GoldenFile to ExpectGolden.
TEST_P(TgaFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

// Runs the test once per entry of kTgaFiles, with GoldenName generating each instance's name.
INSTANTIATE_TEST_SUITE_P(Tga, TgaFixture, testing::ValuesIn(kTgaFiles), GoldenName);

}  // namespace
}  // namespace vxa::test
