// The JPEG marker walk and the PNG chunk walk read what editors and tools write around the
// structure's rules, as other readers do: junk bytes between two JPEG segments, a PNG chunk
// before IHDR, and EXIF as a "Raw profile type exif" text in any of PNG's three text chunks.
// Each variant is built from a fixture and must report what the fixture reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "FixtureSupport.h"
#include "core/Inflate.h"
#include "formats/Analyser.h"

namespace vxa::test {
namespace {

std::string Analysed(const std::string& bytes, Kind kind) {
  MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  const MediaReport report = AnalyseSource(source);
  const StreamFields* stream = report.Find(kind, 0);
  std::string text;
  if (stream != nullptr)
    for (const auto& [name, value] : stream->All()) text += name + ": " + value + "\n";
  return text;
}

std::uint32_t U32BE(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 8 |
         static_cast<std::uint8_t>(bytes[at + 3]);
}

std::string Chunk(const std::string& type, const std::string& data) {
  std::string chunk;
  for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>(data.size() >> shift);
  return chunk + type + data + std::string(4, '\0');  // the CRC is not checked by readers here
}

// The PNG's chunks after the signature, split into the first (IHDR) and the rest.
struct PngParts {
  std::string ihdr, rest;
};

PngParts SplitAfterIhdr(const std::string& png) {
  const std::size_t ihdrEnd = 8 + 12 + U32BE(png, 8);
  return {png.substr(8, ihdrEnd - 8), png.substr(ihdrEnd)};
}

TEST(ImageWalks, JpegJunkBetweenSegmentsIsSkippedToTheNextMarker) {
  const std::string jpeg = ReadFixture("images/jpeg-meta-le.jpg");
  ASSERT_GT(jpeg.size(), 6u);
  const std::size_t firstEnd =
      4 + ((static_cast<std::uint8_t>(jpeg[4]) << 8) | static_cast<std::uint8_t>(jpeg[5]));
  const std::string expected = Analysed(jpeg, Kind::Image);
  ASSERT_NE(expected.find("CameraMake"), std::string::npos);
  for (const std::string& junk : {std::string("\0\0\0", 3), std::string("junk\xFF\0", 6)}) {
    std::string damaged = jpeg;
    damaged.insert(firstEnd, junk);
    EXPECT_EQ(Analysed(damaged, Kind::Image), expected) << junk.size();
  }
}

TEST(ImageWalks, PngChunksAreReadWhicheverComesBeforeIhdr) {
  const std::string png = ReadFixture("images/png-raw-profile.png");
  ASSERT_GT(png.size(), 33u);
  const PngParts parts = SplitAfterIhdr(png);
  const std::string text = Chunk("tEXt", std::string("Title\0First", 11));
  const std::string expected =
      Analysed(png.substr(0, 8) + parts.ihdr + text + parts.rest, Kind::Image);
  ASSERT_NE(expected.find("Width"), std::string::npos);
  EXPECT_EQ(Analysed(png.substr(0, 8) + text + parts.ihdr + parts.rest, Kind::Image), expected);
}

TEST(ImageWalks, PngRawExifProfileIsReadFromEveryTextChunk) {
  const std::string png = ReadFixture("images/png-raw-profile.png");
  ASSERT_GT(png.size(), 33u);
  const PngParts parts = SplitAfterIhdr(png);
  // The fixture's first chunk after IHDR is the profile's zTXt: keyword, 0, method 0, zlib data.
  const std::size_t length = U32BE(parts.rest, 0);
  ASSERT_EQ(parts.rest.substr(4, 4), "zTXt");
  const std::string keyword("Raw profile type exif\0", 22);
  const std::string zlibData =
      parts.rest.substr(8 + keyword.size() + 1, length - keyword.size() - 1);
  const Inflated inflated = InflateCapped(
      Bytes(reinterpret_cast<const std::uint8_t*>(zlibData.data()), zlibData.size()), 1u << 20);
  ASSERT_TRUE(inflated.complete);
  const std::string profile(inflated.bytes.begin(), inflated.bytes.end());
  const std::string after = parts.rest.substr(12 + length);
  const std::string expected = Analysed(png, Kind::Image);
  ASSERT_NE(expected.find("CameraMake"), std::string::npos);
  const std::string head = png.substr(0, 8) + parts.ihdr;
  const struct {
    const char* name;
    std::string chunk;
  } cases[] = {
      {"tEXt", Chunk("tEXt", keyword + profile)},
      {"iTXt", Chunk("iTXt", keyword + std::string("\0\0\0\0", 4) + profile)},
      {"iTXt compressed", Chunk("iTXt", keyword + std::string("\1\0\0\0", 4) + zlibData)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Analysed(head + c.chunk + after, Kind::Image), expected) << c.name;
}

}  // namespace
}  // namespace vxa::test
