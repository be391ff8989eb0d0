// PNG: the fields of every fixture against a golden table naming every field of General and the
// Image stream (ImageGolden.h), and hand-made headers at the edges of the size fields. Expected
// values were cross-checked with ImageMagick's identify and exiftool -n (converted to the
// catalogue's units: resolution in dots per inch, EXIF dates with '-' between the date's parts).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ImageGolden.h"
#include "core/Source.h"
#include "formats/FormatParser.h"

namespace vxa::test {
namespace {

// A plain 8-bit RGB PNG of 67x41, as most PNG cases start.
FieldMap Png(const FieldMap& changes) {
  return With(
      {
          {"Width", "67"},
          {"Height", "41"},
          {"BitDepth", "8"},
          {"ColorType", "RGB"},
          {"Compression", "Deflate"},
          {"Interlacement", "Progressive"},
          {"Alpha", "No"},
          {"Animated", "No"},
          {"FrameCount", "1"},
      },
      changes);
}

// What png-meta.png's EXIF, iCCP and pHYs chunks give (45x29, 16 bits), and its title; the
// General fields they give.
const FieldMap kPngMeta = {{"Width", "45"},
                           {"Height", "29"},
                           {"BitDepth", "16"},
                           {"CameraMake", "Google"},
                           {"CameraModel", "Pixel 7"},
                           {"Software", "Fixture PNG"},
                           {"DateTaken", "2024-02-29 12:00:00"},
                           {"Orientation", "Horizontal (normal)"},
                           {"GPSLatitude", "51.5007"},
                           {"GPSLongitude", "-0.1246"},
                           {"Location", "+51.500700-000.124600/"},
                           {"ICCProfile", "Fixture RGB v2"},
                           {"ColorSpace", "Fixture RGB v2"},
                           {"ResolutionX", "300"},
                           {"ResolutionY", "300"},
                           {"Title", "Clock tower"}};
const FieldMap kPngMetaGeneral = {{"EncodedDate", "2024-02-29 12:00:00"},
                                  {"Location", "+51.500700-000.124600/"},
                                  {"RecordingDevice", "Google Pixel 7"},
                                  {"WritingApplication", "Fixture PNG"}};

std::vector<GoldenFile> Files() {
  return ImageGoldens({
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
      // eXIf, iCCP (v2 profile), pHYs of 11811 per metre (exiftool: PixelsPerUnitX 11811) over
      // EXIF's 72 dpi, tEXt, zTXt (ISO 8859-1), iTXt compressed (exiftool: Description-en) and
      // not; EXIF's date over the Creation Time text.
      {"images/png-meta.png", "PNG",
       Png(With(kPngMeta, {{"Author", "Zo\u00eb Fixture"},
                           {"Description", "Tour de l\u2019horloge, Londres"},
                           {"Copyright", "\u00a9 2024 Zo\u00eb"}})),
       kPngMetaGeneral},
      // Its copy with shooting settings and the body's serial number in eXIf (exiftool: Program
      // AE, Partial, Day White Fluorescent, Auto; -n: 2, 6, 13, 0).
      {"images/exif-shot.png", "PNG",
       Png(With(kPngMeta, {{"Author", "Zo\u00eb Fixture"},
                           {"Description", "Tour de l\u2019horloge, Londres"},
                           {"Copyright", "\u00a9 2024 Zo\u00eb"},
                           {"ExposureProgram", "Normal program"},
                           {"MeteringMode", "Partial"},
                           {"LightSource", "Day white fluorescent (N 4600 - 5500K)"},
                           {"WhiteBalance", "Auto"},
                           {"SerialNumber", "PX7-1"}})),
       kPngMetaGeneral},
      // EXIF as GIMP stores it: hexadecimal in a "Raw profile type exif" zTXt chunk.
      {"images/png-raw-profile.png", "PNG",
       Png(With({{"Width", "45"}, {"Height", "29"}, {"BitDepth", "16"}}, kLittleEndianExif)),
       kLittleEndianExifGeneral},
      // png-meta.png before its added text chunks, with a zTXt Description inflating to 16 MB
      // first: it stops at its cap; the other fields come.
      {"images/png-ztxt-bomb.png", "PNG",
       Png(With(kPngMeta, {{"Description", std::string(64u << 10, 'A')}})), kPngMetaGeneral},
  });
}

class PngFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(PngFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Png, PngFixture, testing::ValuesIn(Files()), GoldenName);

std::string PngWithSize(std::uint32_t width, std::uint32_t height) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  bytes += std::string("\0\0\0\x0dIHDR", 8);
  for (std::uint32_t value : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift);
  bytes += std::string("\x08\x02\0\0\0", 5);
  return bytes + std::string(4, '\0');  // CRC (not checked)
}

TEST(PngEdges, PngDimensionsAtTheEdgesOfTheirRange) {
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

}  // namespace
}  // namespace vxa::test
