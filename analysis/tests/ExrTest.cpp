// OpenEXR: ffmpeg's files of make-pro-images.sh; size, channels and compression cross-checked with
// exiftool -n (ImageSize, Compression 2 and 1) and ffprobe (exr, 8x6, gbrpf32le, gbrapf32le).
#include <gtest/gtest.h>

#include "ContainerGolden.h"

namespace vxa::test {
namespace {

const GoldenFile kExrFiles[] = {
    {"images/pro-zip1.exr",
     {{Kind::General, {{"Format", "OpenEXR"}}},
      {Kind::Image,
       {{"Format", "OpenEXR"},
        {"FormatProfile", "Scan lines"},
        {"Width", "8"},
        {"Height", "6"},
        {"BitDepth", "16"},
        {"ColorType", "RGB"},
        {"Components", "3"},
        {"Compression", "ZIPS"},
        {"CompressionMode", "Lossless"},
        {"Alpha", "No"}}}}},
    {"images/pro-rle.exr",
     {{Kind::General, {{"Format", "OpenEXR"}}},
      {Kind::Image,
       {{"Format", "OpenEXR"},
        {"FormatProfile", "Scan lines"},
        {"Width", "8"},
        {"Height", "6"},
        {"BitDepth", "32"},
        {"ColorType", "RGBA"},
        {"Components", "4"},
        {"Compression", "RLE"},
        {"CompressionMode", "Lossless"},
        {"Alpha", "Yes"}}}}},
};

class ExrFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(ExrFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Exr, ExrFixture, testing::ValuesIn(kExrFiles), GoldenName);

}  // namespace
}  // namespace vxa::test
