// GIF: the fields of every fixture against a golden table naming every field of General and the
// Image stream (ImageGolden.h), and a frame walk longer than its read cap. Expected values were
// cross-checked with ImageMagick's identify and ffprobe.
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
  // The animation of 40x30 frames, whole and cut.
  const FieldMap animated = {{"Width", "40"},
                             {"Height", "30"},
                             {"Compression", "LZW"},
                             {"ColorType", "Palette"},
                             {"Animated", "Yes"}};
  return ImageGoldens({
      {"images/gif-still.gif",
       "GIF",
       {{"Width", "67"},
        {"Height", "41"},
        {"Compression", "LZW"},
        {"ColorType", "Palette"},
        {"Animated", "No"},
        {"FrameCount", "1"}}},
      {"images/gif-animated.gif", "GIF", With(animated, {{"FrameCount", "7"}})},
      // Ends after its second frame, without a trailer: the frames it holds.
      {"images/gif-truncated.gif", "GIF", With(animated, {{"FrameCount", "2"}})},
  });
}

class GifFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(GifFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Gif, GifFixture, testing::ValuesIn(Files()), GoldenName);

// A GIF whose frames run past the frame walk's read cap (64 MiB): its size is known, its frame
// count is not guessed from the frames counted before the cap.
TEST(GifEdges, GifFrameCountIsNotGuessedPastTheWalksReadCap) {
  constexpr std::size_t kWalkCap = 64u << 20;
  std::string bytes = "GIF89a";
  bytes += std::string("\x02\0\x02\0\0\0\0", 7);  // 2x2, no colour table
  // One frame: descriptor, code size, then sub-blocks of 255 bytes, as many as needed.
  const std::string frameStart = std::string("\x2c\0\0\0\0\x02\0\x02\0\0\x02", 11);
  const std::string subBlock = "\xff" + std::string(255, 'x');
  while (bytes.size() < kWalkCap + (kWalkCap / 4)) {
    bytes += frameStart;
    for (int i = 0; i < 64; ++i) bytes += subBlock;
    bytes += '\0';
  }
  bytes += '\x3b';
  MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  const MediaReport report = AnalyseSource(source);
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), "2");
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "FrameCount"), "");
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Animated"), "Yes");
  EXPECT_LE(source.BytesRead(), kWalkCap + (64u << 10));
}

}  // namespace
}  // namespace vxa::test
