// Sony DSC-F1 PMP files: no Debian tool writes them; the files are built from the published layout
// (the PMP header: the JPEG's offset (124) and length at bytes 8 and 12, 16-bit width and height
// at 22 and 24, the time taken at 76 as six bytes, then the JPEG). A copy of the first written to
// disk reads with `exiftool -n` as PMP, SonyImageWidth 640, SonyImageHeight 480, ImageSize 8 8
// (the JPEG's), DateTimeOriginal 1998:09:01 20:19:57.
#include <gtest/gtest.h>

#include "BuiltBytes.h"
#include "ImageGolden.h"

namespace vxa::test {
namespace {

// A JPEG's start: SOI, a quantisation table, a baseline frame header of `width` x `height`.
Bytes8 Jpeg(std::uint16_t width, std::uint16_t height) {
  Bytes8 jpeg;
  jpeg.Be(0xFFD8, 2).Be(0xFFDB, 2).Be(67, 2).Zeros(65);
  jpeg.Be(0xFFC0, 2).Be(17, 2).Be(8, 1).Be(height, 2).Be(width, 2).Be(3, 1);
  for (int c = 1; c <= 3; ++c) jpeg.Be(c, 1).Be(c == 1 ? 0x22 : 0x11, 1).Be(0, 1);
  jpeg.Be(0xFFD9, 2);
  return jpeg;
}

std::vector<std::uint8_t> Build(const Bytes8& jpeg) {
  Bytes8 file;
  file.Be(0x10120009, 4).Be(0x10000500, 4).Be(124, 4).Be(jpeg.data.size(), 4).Zeros(6);
  file.Be(640, 2).Be(480, 2).Zeros(76 - 26);
  file.Be(98, 1).Be(9, 1).Be(1, 1).Be(20, 1).Be(19, 1).Be(57, 1).Zeros(124 - 82);
  file.data.insert(file.data.end(), jpeg.data.begin(), jpeg.data.end());
  return file.data;
}

const FieldMap kImage = {{"Format", "JPEG"},
                         {"Compression", "JPEG"},
                         {"CameraMake", "Sony"},
                         {"CameraModel", "DSC-F1"},
                         {"Width", "8"},
                         {"Height", "8"},
                         {"DateTaken", "1998-09-01 20:19:57"}};

TEST(SonyPmp, TakesTheSizeFromTheJpegAndTheRestFromTheHeader) {
  ExpectReport(AnalyseBytes(Build(Jpeg(8, 8))), OneImage("PMP", kImage));
}

TEST(SonyPmp, AJpegCutBeforeItsFrameLeavesTheHeadersSize) {
  std::vector<std::uint8_t> cut = Build(Jpeg(8, 8));
  cut.resize(124 + 40);
  ExpectReport(AnalyseBytes(cut),
               OneImage("PMP", With(kImage, {{"Width", "640"}, {"Height", "480"}})));
  // Not a PMP without the JPEG where the header points.
  cut.resize(126);
  EXPECT_NE(FieldOf(AnalyseBytes(cut), Kind::General, 0, "Format"), "PMP");
}

}  // namespace
}  // namespace vxa::test
