// Photo CD: no Debian tool writes it; image pacs are built from the published layout ("PCD_IPI"
// at byte 2048, the attributes byte 1538 bytes further). The sizes follow exiftool's reading of
// the attributes (orientation in bits 0-1, the highest resolution in bits 2-3).
#include <gtest/gtest.h>

#include "BuiltBytes.h"
#include "ImageGolden.h"

namespace vxa::test {
namespace {

std::vector<std::uint8_t> Pac(std::uint8_t attributes) {
  Bytes8 file;
  file.Zeros(2048).Text("PCD_IPI").Zeros(1538 - 7).Be(attributes, 1).Zeros(509);
  return file.data;
}

TEST(PhotoCd, SizeFollowsResolutionAndOrientation) {
  struct Case {
    std::uint8_t attributes;
    const char* width;
    const char* height;
    const char* orientation;
  };
  for (const Case& c :
       {Case{0x00, "768", "512", "Horizontal (normal)"},
        Case{0x04, "1536", "1024", "Horizontal (normal)"},
        Case{0x09, "2048", "3072", "Rotate 270 CW"}, Case{0x0B, "2048", "3072", "Rotate 90 CW"}}) {
    SCOPED_TRACE(c.attributes);
    ExpectReport(AnalyseBytes(Pac(c.attributes)),
                 OneImage("Photo CD", {{"Format", "Photo CD"},
                                       {"Width", c.width},
                                       {"Height", c.height},
                                       {"BitDepth", "8"},
                                       {"ColorType", "PhotoYCC"},
                                       {"Orientation", c.orientation}}));
  }
  // Cut before the attributes.
  std::vector<std::uint8_t> cut = Pac(0);
  cut.resize(2100);
  ExpectReport(AnalyseBytes(cut), OneImage("Photo CD", {{"Format", "Photo CD"}}));
}

}  // namespace
}  // namespace vxa::test
