// MRC images: no Debian tool writes them; the headers are built from the published layout (the
// MRC2014 format's 1024-byte header: nx, ny, nz, mode, ..., ispg at word 23, nversion at word 28,
// mapc, mapr, maps at words 17 to 19, "MAP " at byte 208, the machine stamp at 212). A copy of the
// first written to disk reads with `exiftool -n` as MRC, ImageWidth 64, ImageHeight 48, ImageDepth
// 5, ImageMode 2.
#include <gtest/gtest.h>

#include "BuiltBytes.h"
#include "ImageGolden.h"

namespace vxa::test {
namespace {

struct MrcHeader {
  std::uint32_t nx, ny, nz, mode, spaceGroup;
  bool bigEndian;
};

std::vector<std::uint8_t> Build(const MrcHeader& h) {
  Bytes8 file;
  const auto word = [&](std::uint64_t value) {
    if (h.bigEndian)
      file.Be(value, 4);
    else
      file.Le(value, 4);
  };
  word(h.nx);
  word(h.ny);
  word(h.nz);
  word(h.mode);
  file.Zeros(64 - 16);
  for (const std::uint32_t axis : {1u, 2u, 3u}) word(axis);
  file.Zeros(88 - 76);
  word(h.spaceGroup);
  file.Zeros(108 - 92);
  word(20140);
  file.Zeros(208 - 112);
  file.Text("MAP ");
  if (h.bigEndian)
    file.Be(0x11110000, 4);
  else
    file.Be(0x44440000, 4);
  file.Zeros(1024 - 216);
  return file.data;
}

TEST(Mrc, ReadsTheHeaderInEitherByteOrder) {
  const std::vector<GoldenStream> stack = OneImage("MRC",
                                                   {{"Format", "MRC"},
                                                    {"Width", "64"},
                                                    {"Height", "48"},
                                                    {"BitDepth", "32"},
                                                    {"ColorType", "Greyscale"},
                                                    {"FrameCount", "5"}},
                                                   {{"FormatVersion", "2014"}});
  ExpectReport(AnalyseBytes(Build({64, 48, 5, 2, 0, false})), stack);
  ExpectReport(AnalyseBytes(Build({64, 48, 5, 2, 0, true})), stack);
  // A volume (space group 1): its sections are its depth, not frames; 16-bit unsigned samples.
  ExpectReport(AnalyseBytes(Build({4096, 4096, 2, 6, 1, false})),
               OneImage("MRC",
                        {{"Format", "MRC"},
                         {"Width", "4096"},
                         {"Height", "4096"},
                         {"BitDepth", "16"},
                         {"ColorType", "Greyscale"}},
                        {{"FormatVersion", "2014"}}));
  // Complex samples (a transform's): their size, no colour model.
  ExpectReport(
      AnalyseBytes(Build({32, 32, 1, 4, 0, false})),
      OneImage("MRC", {{"Format", "MRC"}, {"Width", "32"}, {"Height", "32"}, {"BitDepth", "32"}},
               {{"FormatVersion", "2014"}}));
}

TEST(Mrc, IsRecognisedOnlyWithAStampAModeAndASize) {
  std::vector<std::uint8_t> file = Build({64, 48, 1, 2, 0, false});
  EXPECT_EQ(FieldOf(AnalyseBytes(file), Kind::General, 0, "Format"), "MRC");
  file[212] = 0x22;  // no known machine stamp
  EXPECT_EQ(FieldOf(AnalyseBytes(file), Kind::General, 0, "Format"), "");
  EXPECT_EQ(FieldOf(AnalyseBytes(Build({64, 48, 1, 7, 0, false})), Kind::General, 0, "Format"), "");
  EXPECT_EQ(FieldOf(AnalyseBytes(Build({0, 48, 1, 2, 0, false})), Kind::General, 0, "Format"), "");
  file = Build({64, 48, 1, 2, 0, false});
  file[64] = 4;  // no axis 4
  EXPECT_EQ(FieldOf(AnalyseBytes(file), Kind::General, 0, "Format"), "");
  std::vector<std::uint8_t> cut = Build({64, 48, 1, 2, 0, false});
  cut.resize(214);  // the stamp cut
  EXPECT_EQ(FieldOf(AnalyseBytes(cut), Kind::General, 0, "Format"), "");
}

}  // namespace
}  // namespace vxa::test
