// BPG: no Debian tool writes it; headers are built from the published layout (magic, the format
// byte, the flags byte, ue7 width and height).
#include <gtest/gtest.h>

#include "BuiltBytes.h"
#include "ImageGolden.h"

namespace vxa::test {
namespace {

TEST(Bpg, ReadsTheHeader) {
  // 4:2:0, alpha, 10-bit; YCbCr BT.709, limited range, animated; 1000 x 300 as ue7.
  Bytes8 file;
  file.Text("BPG\xFB").Be(0x1 << 5 | 0x10 | 2, 1).Be(3 << 4 | 0x02 | 0x01, 1);
  file.Be(0x87, 1).Be(0x68, 1).Be(0x82, 1).Be(0x2C, 1).Zeros(8);
  ExpectReport(AnalyseBytes(file.data), OneImage("BPG", {{"Format", "BPG"},
                                                         {"Width", "1000"},
                                                         {"Height", "300"},
                                                         {"BitDepth", "10"},
                                                         {"ChromaSubsampling", "4:2:0"},
                                                         {"ColorType", "YCbCr (BT.709)"},
                                                         {"Alpha", "Yes"},
                                                         {"Animated", "Yes"},
                                                         {"ColorRange", "Limited"},
                                                         {"Compression", "HEVC"}}));
  // A ue7 number that never ends within five bytes gives no size.
  Bytes8 endless;
  endless.Text("BPG\xFB").Be(0, 1).Be(0, 1).Zeros(0);
  for (int i = 0; i < 8; ++i) endless.Be(0xFF, 1);
  ExpectReport(AnalyseBytes(endless.data), OneImage("BPG", {{"Format", "BPG"}}));
}

}  // namespace
}  // namespace vxa::test
