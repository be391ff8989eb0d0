// FLIR Public image Format: no Debian tool writes it; the header is built from the published
// layout (FLIR's FPF header: the 32-byte signature area, version, image data offset, image type,
// pixel format, 16-bit width and height at 0x2C, the camera model at 0x78, the lens at 0xE0, the
// time taken at 0x248 as seven 32-bit numbers). A copy written to disk reads with `exiftool -n` as
// FPF, FPFVersion 2, ImageWidth 160, ImageHeight 120, CameraModel "FLIR E40", LensModel "FOL18",
// DateTimeOriginal 2013:02:22 11:19:20.891.
#include <gtest/gtest.h>

#include "BuiltBytes.h"
#include "ImageGolden.h"

namespace vxa::test {
namespace {

std::vector<std::uint8_t> Build() {
  Bytes8 file;
  file.Text(std::string_view("FPF Public Image Format\0", 24)).Zeros(8);
  file.Le(2, 4).Le(892, 4).Le(0, 2).Le(2, 2).Le(160, 2).Le(120, 2);
  file.Zeros(0x78 - file.data.size());
  file.Text("FLIR E40").Zeros(0xE0 - file.data.size());
  file.Text("FOL18").Zeros(0x248 - file.data.size());
  for (const std::uint32_t part : {2013u, 2u, 22u, 11u, 19u, 20u, 891u}) file.Le(part, 4);
  file.Zeros(892 - file.data.size());
  return file.data;
}

TEST(Fpf, ReadsTheHeaderAndTheCameraFields) {
  ExpectReport(AnalyseBytes(Build()),
               OneImage("FPF",
                        {{"Format", "FPF"},
                         {"Width", "160"},
                         {"Height", "120"},
                         {"BitDepth", "32"},
                         {"ColorType", "Greyscale"},
                         {"CameraModel", "FLIR E40"},
                         {"LensModel", "FOL18"},
                         {"DateTaken", "2013-02-22 11:19:20"}},
                        {{"FormatVersion", "2"}, {"RecordingDevice", "FLIR E40"}}));
}

TEST(Fpf, ACutHeaderGivesWhatItHolds) {
  std::vector<std::uint8_t> cut = Build();
  cut.resize(0x90);  // the model's text cut: neither it nor what follows is read
  ExpectReport(AnalyseBytes(cut), OneImage("FPF",
                                           {{"Format", "FPF"},
                                            {"Width", "160"},
                                            {"Height", "120"},
                                            {"BitDepth", "32"},
                                            {"ColorType", "Greyscale"}},
                                           {{"FormatVersion", "2"}}));
  cut.resize(0x2E);  // the height cut
  ExpectReport(AnalyseBytes(cut), OneImage("FPF", {{"Format", "FPF"}}));
}

}  // namespace
}  // namespace vxa::test
