// BMP: the fields of every fixture against a golden table naming every field of General and the
// Image stream (ImageGolden.h), and hand-made headers at the edges of the height field. Expected
// values were cross-checked with ImageMagick's identify and ffprobe.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ImageGolden.h"
#include "core/Source.h"
#include "formats/FormatParser.h"

namespace vxa::test {
namespace {

std::vector<GoldenFile> Files() {
  return ImageGoldens({
      {"images/bmp-rgb24.bmp",
       "BMP",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "24"},
        {"Compression", "RGB"},
        {"ColorType", "RGB"},
        {"Alpha", "No"}}},
      {"images/bmp-palette8.bmp",
       "BMP",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "8"},
        {"Compression", "RGB"},
        {"ColorType", "Palette"},
        {"Alpha", "No"}}},
      {"images/bmp-rle8.bmp",
       "BMP",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "8"},
        {"Compression", "RLE8"},
        {"ColorType", "Palette"},
        {"Alpha", "No"}}},
      {"images/bmp-rgba32.bmp",
       "BMP",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "32"},
        {"Compression", "Bitfields"},
        {"ColorType", "RGBA"},
        {"Alpha", "Yes"}}},
      {"images/bmp-os2.bmp",
       "BMP",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "4"},
        {"Compression", "RGB"},
        {"ColorType", "Palette"},
        {"Alpha", "No"}}},
      // A negative height: rows stored top-down.
      {"images/bmp-topdown.bmp",
       "BMP",
       {{"Width", "5"},
        {"Height", "3"},
        {"BitDepth", "24"},
        {"Compression", "RGB"},
        {"ColorType", "RGB"},
        {"Alpha", "No"}}},
      {"images/bmp-truncated.bmp", "BMP", {}},
  });
}

class BmpFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(BmpFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Bmp, BmpFixture, testing::ValuesIn(Files()), GoldenName);

// Hand-made headers for the cases no tool writes: edges of the integer fields.
std::vector<std::uint8_t> BmpWithHeight(std::int32_t height) {
  std::vector<std::uint8_t> bytes = {'B', 'M'};
  bytes.resize(14 + 40);
  const auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  put32(14, 40);
  put32(18, 7);
  put32(22, static_cast<std::uint32_t>(height));
  bytes[26] = 1;
  bytes[28] = 24;
  return bytes;
}

TEST(BmpEdges, BmpHeightAtTheEdgesOfItsRange) {
  const struct {
    std::int32_t height;
    const char* expected;
  } cases[] = {
      {1, "1"},
      {-1, "1"},
      {0, ""},  // no rows: not a bitmap, nothing reported
      {INT32_MAX, "2147483647"},
      {INT32_MIN, "2147483648"},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = BmpWithHeight(c.height);
    MemorySource source(bytes);
    const MediaReport report = AnalyseSource(source);
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Height"), c.expected) << c.height;
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), *c.expected ? "7" : "") << c.height;
  }
}

}  // namespace
}  // namespace vxa::test
