// PGF: no Debian tool writes it; the header is built from the published layout ("PGF", version,
// header size, then width, height, levels, quality, bits per pixel, channels, mode).
#include <gtest/gtest.h>

#include "BuiltBytes.h"
#include "ImageGolden.h"

namespace vxa::test {
namespace {

TEST(Pgf, ReadsTheHeader) {
  Bytes8 file;
  file.Text("PGF6").Le(16, 4).Le(1920, 4).Le(1080, 4).Be(5, 1).Be(4, 1).Be(24, 1).Be(3, 1).Be(3, 1);
  file.Zeros(16);
  ExpectReport(AnalyseBytes(file.data), OneImage("PGF",
                                                 {{"Format", "PGF"},
                                                  {"Width", "1920"},
                                                  {"Height", "1080"},
                                                  {"BitDepth", "8"},
                                                  {"Components", "3"},
                                                  {"ColorType", "RGB"},
                                                  {"DecompositionLevels", "5"},
                                                  {"CompressionMode", "Lossy"}},
                                                 {{"FormatVersion", "6"}}));
  std::vector<std::uint8_t> cut = file.data;
  cut.resize(12);
  ExpectReport(AnalyseBytes(cut), OneImage("PGF", {{"Format", "PGF"}}));
}

}  // namespace
}  // namespace vxa::test
