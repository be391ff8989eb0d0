// FLIF: no Debian tool writes it; headers are built from the published layout ("FLIF", the kind
// and channels, bytes per channel, varint width-1, height-1 and for animations frames-2).
#include <gtest/gtest.h>

#include "BuiltBytes.h"
#include "ImageGolden.h"

namespace vxa::test {
namespace {

TEST(Flif, ReadsTheHeader) {
  // Animated, interlaced, RGBA, 16-bit, 300 x 200, 12 frames.
  Bytes8 animated;
  animated.Text("FLIF").Be(0x64, 1).Text("2").Be(0x82, 1).Be(0x2B, 1).Be(0x81, 1).Be(0x47, 1).Be(10,
                                                                                                 1);
  ExpectReport(AnalyseBytes(animated.data), OneImage("FLIF", {{"Format", "FLIF"},
                                                              {"Width", "300"},
                                                              {"Height", "200"},
                                                              {"BitDepth", "16"},
                                                              {"Components", "4"},
                                                              {"ColorType", "RGBA"},
                                                              {"Alpha", "Yes"},
                                                              {"Animated", "Yes"},
                                                              {"FrameCount", "12"},
                                                              {"Interlacement", "Interlaced"},
                                                              {"CompressionMode", "Lossless"}}));
  // An unknown kind gives the format alone.
  Bytes8 unknown;
  unknown.Text("FLIF").Be(0x23, 1).Text("1").Be(7, 1).Be(7, 1);
  ExpectReport(AnalyseBytes(unknown.data), OneImage("FLIF", {{"Format", "FLIF"}}));
}

}  // namespace
}  // namespace vxa::test
