// Cineon: no Debian tool writes it; the file header and image information header are built from
// the published layout (magic, offsets, then at byte 192 the orientation, channels and the first
// channel's depth and size).
#include <gtest/gtest.h>

#include "BuiltBytes.h"
#include "ImageGolden.h"

namespace vxa::test {
namespace {

std::vector<std::uint8_t> Cineon(std::uint8_t channels, std::uint8_t bits) {
  Bytes8 file;
  file.Be(0x802A5FD7, 4).Be(1024, 4).Zeros(184);  // magic, image offset, the rest of the header
  file.Be(0, 1).Be(channels, 1).Zeros(2).Zeros(2).Be(bits, 1).Zeros(1).Be(2048, 4).Be(1556, 4);
  file.Zeros(1024 - file.data.size());
  return file.data;
}

TEST(Cineon, ReadsTheImageInformationHeader) {
  ExpectReport(AnalyseBytes(Cineon(3, 10)), OneImage("Cineon", {{"Format", "Cineon"},
                                                                {"Width", "2048"},
                                                                {"Height", "1556"},
                                                                {"BitDepth", "10"},
                                                                {"Components", "3"},
                                                                {"ColorType", "RGB"}}));
  // A channel count the format does not allow gives the format alone.
  ExpectReport(AnalyseBytes(Cineon(0, 10)), OneImage("Cineon", {{"Format", "Cineon"}}));
  // Cut inside the header.
  std::vector<std::uint8_t> cut = Cineon(1, 8);
  cut.resize(200);
  ExpectReport(AnalyseBytes(cut), OneImage("Cineon", {{"Format", "Cineon"}}));
}

}  // namespace
}  // namespace vxa::test
