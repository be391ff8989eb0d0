// Image formats: the fields of every image fixture, checked against a golden table that names every
// field the image stream holds (a field not listed must be absent). Expected values were
// cross-checked with ImageMagick's identify and ffprobe.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "FixtureSupport.h"
#include "FormatParser.h"

namespace vxa::test {
namespace {

struct ImageCase {
  const char* fixture;
  const char* format;                         // General and Image Format
  std::map<std::string, std::string> fields;  // every other Image field; the rest must be absent
};

// A plain 8-bit RGB PNG of 67x41, as most PNG cases start.
std::map<std::string, std::string> Png(std::map<std::string, std::string> changes) {
  std::map<std::string, std::string> fields = {
      {"Width", "67"},      {"Height", "41"},           {"BitDepth", "8"},
      {"ColorType", "RGB"}, {"Compression", "Deflate"}, {"Interlacement", "Progressive"},
      {"Alpha", "No"},      {"Animated", "No"},         {"FrameCount", "1"},
  };
  for (auto& [name, value] : changes) fields[name] = value;
  return fields;
}

// A baseline 8-bit YUV 4:2:0 JPEG of 67x41.
std::map<std::string, std::string> Jpeg(std::map<std::string, std::string> changes) {
  std::map<std::string, std::string> fields = {
      {"Width", "67"},
      {"Height", "41"},
      {"BitDepth", "8"},
      {"Components", "3"},
      {"ColorType", "YUV"},
      {"ChromaSubsampling", "4:2:0"},
      {"FormatProfile", "Baseline"},
      {"CompressionMode", "Lossy"},
  };
  for (auto& [name, value] : changes) {
    if (value.empty())
      fields.erase(name);
    else
      fields[name] = value;
  }
  return fields;
}

const std::vector<ImageCase>& Cases() {
  static const std::vector<ImageCase> cases = {
      // PNG
      {"images/png-rgb8.png", "PNG", Png({})},
      {"images/png-rgba8.png", "PNG", Png({{"ColorType", "RGBA"}, {"Alpha", "Yes"}})},
      {"images/png-grey16.png", "PNG", Png({{"ColorType", "Greyscale"}, {"BitDepth", "16"}})},
      {"images/png-palette.png", "PNG", Png({{"ColorType", "Palette"}})},
      {"images/png-greyalpha8.png", "PNG",
       Png({{"ColorType", "Greyscale with alpha"}, {"Alpha", "Yes"}})},
      {"images/png-interlaced.png", "PNG", Png({{"Interlacement", "Interlaced"}})},
      {"images/png-animated.apng", "PNG",
       Png({{"Width", "48"}, {"Height", "32"}, {"Animated", "Yes"}, {"FrameCount", "3"}})},
      // Cut inside the image data: the header and the chunks before it are whole.
      {"images/png-truncated-idat.png", "PNG", Png({{"ColorType", "RGBA"}, {"Alpha", "Yes"}})},
      // Cut inside IHDR, or IHDR with a wrong length: nothing but the format.
      {"images/png-truncated-ihdr.png", "PNG", {}},
      {"images/png-bad-ihdr-length.png", "PNG", {}},

      // JPEG
      {"images/jpeg-420.jpg", "JPEG", Jpeg({})},
      {"images/jpeg-422.jpg", "JPEG", Jpeg({{"ChromaSubsampling", "4:2:2"}})},
      {"images/jpeg-444.jpg", "JPEG", Jpeg({{"ChromaSubsampling", "4:4:4"}})},
      {"images/jpeg-411.jpg", "JPEG", Jpeg({{"ChromaSubsampling", "4:1:1"}})},
      {"images/jpeg-progressive.jpg", "JPEG", Jpeg({{"FormatProfile", "Progressive"}})},
      {"images/jpeg-lossless.jpg", "JPEG",
       Jpeg({{"FormatProfile", "Lossless"}, {"CompressionMode", "Lossless"}})},
      {"images/jpeg-grey.jpg", "JPEG",
       Jpeg({{"Components", "1"}, {"ColorType", "Y"}, {"ChromaSubsampling", ""}})},
      // ImageMagick stores CMYK with Adobe's YCCK transform (APP14 transform 2).
      {"images/jpeg-cmyk.jpg", "JPEG",
       Jpeg({{"Components", "4"}, {"ColorType", "YCCK"}, {"ChromaSubsampling", ""}})},
      // Exif and ICC segments of several KB before the frame header are skipped by length.
      {"images/jpeg-exif.jpg", "JPEG", Jpeg({})},
      // Cut inside the frame header; a segment length running past the end of the file.
      {"images/jpeg-truncated-sof.jpg", "JPEG", {}},
      {"images/jpeg-bad-length.jpg", "JPEG", {}},

      // GIF
      {"images/gif-still.gif",
       "GIF",
       {{"Width", "67"},
        {"Height", "41"},
        {"Compression", "LZW"},
        {"ColorType", "Palette"},
        {"Animated", "No"},
        {"FrameCount", "1"}}},
      {"images/gif-animated.gif",
       "GIF",
       {{"Width", "40"},
        {"Height", "30"},
        {"Compression", "LZW"},
        {"ColorType", "Palette"},
        {"Animated", "Yes"},
        {"FrameCount", "7"}}},
      // Ends after its second frame, without a trailer: the frames it holds.
      {"images/gif-truncated.gif",
       "GIF",
       {{"Width", "40"},
        {"Height", "30"},
        {"Compression", "LZW"},
        {"ColorType", "Palette"},
        {"Animated", "Yes"},
        {"FrameCount", "2"}}},

      // BMP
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

      // WebP
      {"images/webp-lossy.webp",
       "WebP",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "8"},
        {"Compression", "VP8"},
        {"CompressionMode", "Lossy"},
        {"Alpha", "No"},
        {"Animated", "No"},
        {"FrameCount", "1"}}},
      {"images/webp-lossless.webp",
       "WebP",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "8"},
        {"Compression", "VP8L"},
        {"CompressionMode", "Lossless"},
        {"Alpha", "Yes"},
        {"Animated", "No"},
        {"FrameCount", "1"}}},
      {"images/webp-alpha.webp",
       "WebP",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "8"},
        {"Compression", "VP8"},
        {"CompressionMode", "Lossy"},
        {"Alpha", "Yes"},
        {"Animated", "No"},
        {"FrameCount", "1"}}},
      {"images/webp-animated.webp",
       "WebP",
       {{"Width", "36"},
        {"Height", "28"},
        {"BitDepth", "8"},
        {"Compression", "VP8"},
        {"CompressionMode", "Lossy"},
        {"Alpha", "No"},
        {"Animated", "Yes"},
        {"FrameCount", "4"}}},
      {"images/webp-truncated.webp", "WebP", {}},

      // TIFF
      {"images/tiff-lzw-le.tif",
       "TIFF",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "8"},
        {"Compression", "LZW"},
        {"Components", "3"},
        {"ColorType", "RGB"},
        {"Alpha", "No"}}},
      {"images/tiff-none-be.tif",
       "TIFF",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "16"},
        {"Compression", "None"},
        {"Components", "3"},
        {"ColorType", "RGB"},
        {"Alpha", "No"}}},
      {"images/tiff-grey16-deflate.tif",
       "TIFF",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "16"},
        {"Compression", "Deflate"},
        {"Components", "1"},
        {"ColorType", "Greyscale"},
        {"Alpha", "No"}}},
      {"images/tiff-rgba-packbits.tif",
       "TIFF",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "16"},
        {"Compression", "PackBits"},
        {"Components", "4"},
        {"ColorType", "RGBA"},
        {"Alpha", "Yes"}}},
      {"images/tiff-cmyk-jpeg.tif",
       "TIFF",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "8"},
        {"Compression", "JPEG"},
        {"Components", "4"},
        {"ColorType", "CMYK"},
        {"Alpha", "No"}}},
      {"images/tiff-palette.tif",
       "TIFF",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "4"},
        {"Compression", "None"},
        {"Components", "1"},
        {"ColorType", "Palette"},
        {"Alpha", "No"}}},
      // The first directory lies past the end of the file: nothing but the format.
      {"images/tiff-bad-offset.tif", "TIFF", {}},
      // Cut after three entries (width, length, bits per sample whose values lie past the cut):
      // what they say, and no defaults for the tags that may have been lost.
      {"images/tiff-truncated-ifd.tif", "TIFF", {{"Width", "67"}, {"Height", "41"}}},
  };
  return cases;
}

// One test over the whole table: each case is a few microseconds, and one process per case would
// cost far more (under Wine above all).
TEST(ImageFixtures, ReportTheGoldenFields) {
  for (const ImageCase& expected : Cases()) {
    SCOPED_TRACE(expected.fixture);
    const MediaReport report = AnalyseFixture(expected.fixture);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Format"), expected.format);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "ImageCount"), "1");
    ASSERT_EQ(report.Count(Kind::Image), 1u);
    EXPECT_EQ(report.Count(Kind::Video) + report.Count(Kind::Audio), 0u);
    for (const FieldInfo& field : CatalogueSection(Kind::Image).fields) {
      if (field.name == "Count") continue;
      std::string want;
      if (field.name == "Format")
        want = expected.format;
      else if (const auto found = expected.fields.find(field.name); found != expected.fields.end())
        want = found->second;
      EXPECT_EQ(FieldOf(report, Kind::Image, 0, field.name), want) << field.name;
    }
    // Every expected field is a catalogue field, so the loop above checked it.
    for (const auto& [name, value] : expected.fields) {
      bool listed = false;
      for (const FieldInfo& field : CatalogueSection(Kind::Image).fields)
        listed |= field.name == name;
      EXPECT_TRUE(listed) << name;
    }
  }
}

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

TEST(ImageEdges, BmpHeightAtTheEdgesOfItsRange) {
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

std::string PngWithSize(std::uint32_t width, std::uint32_t height) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  bytes += std::string("\0\0\0\x0dIHDR", 8);
  for (std::uint32_t value : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift);
  bytes += std::string("\x08\x02\0\0\0", 5);
  return bytes + std::string(4, '\0');  // CRC (not checked)
}

TEST(ImageEdges, PngDimensionsAtTheEdgesOfTheirRange) {
  const struct {
    std::uint32_t size;
    const char* expected;
  } cases[] = {
      {1, "1"},         {0, ""}, {0x7FFFFFFF, "2147483647"},
      {0x80000000, ""},  // beyond PNG's limit of 2^31 - 1
      {0xFFFFFFFF, ""},
  };
  for (const auto& c : cases) {
    const std::string bytes = PngWithSize(c.size, c.size);
    MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    const MediaReport report = AnalyseSource(source);
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), c.expected) << c.size;
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Height"), c.expected) << c.size;
  }
}

// A GIF whose frames run past the frame walk's read cap (64 MiB): its size is known, its frame
// count is not guessed from the frames counted before the cap.
TEST(ImageEdges, GifFrameCountIsNotGuessedPastTheWalksReadCap) {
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
