// Netpbm (PBM, PGM, PPM, PAM): the fields of every fixture against a golden table naming every
// field of General and the Image stream (ImageGolden.h), and a header read no further than it
// needs. Expected values were cross-checked with pamfile.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ImageGolden.h"
#include "core/Source.h"
#include "formats/FormatParser.h"

namespace vxa::test {
namespace {

// A 45x29 Netpbm image as pamfile describes it.
FieldMap Netpbm(const FieldMap& changes) {
  return With({{"Width", "45"}, {"Height", "29"}, {"Alpha", "No"}}, changes);
}

std::vector<GoldenFile> Files() {
  return ImageGoldens({
      // Netpbm: plain and raw, comments, 8, 10 and 16 bits; PAM with standard and custom tuple
      // types (several TUPLTYPE lines are joined).
      {"images/pbm-plain.pbm", "PBM",
       Netpbm({{"FormatProfile", "Plain"},
               {"MaxValue", "1"},
               {"BitDepth", "1"},
               {"Components", "1"},
               {"ColorType", "Black and white"}})},
      {"images/pbm-raw.pbm", "PBM",
       Netpbm({{"FormatProfile", "Raw"},
               {"MaxValue", "1"},
               {"BitDepth", "1"},
               {"Components", "1"},
               {"ColorType", "Black and white"}})},
      {"images/pgm-plain.pgm", "PGM",
       Netpbm({{"FormatProfile", "Plain"},
               {"MaxValue", "255"},
               {"BitDepth", "8"},
               {"Components", "1"},
               {"ColorType", "Greyscale"}})},
      {"images/pgm-raw16.pgm", "PGM",
       Netpbm({{"FormatProfile", "Raw"},
               {"MaxValue", "65535"},
               {"BitDepth", "16"},
               {"Components", "1"},
               {"ColorType", "Greyscale"}})},
      {"images/ppm-plain.ppm", "PPM",
       Netpbm({{"FormatProfile", "Plain"},
               {"MaxValue", "65535"},
               {"BitDepth", "16"},
               {"Components", "3"},
               {"ColorType", "RGB"}})},
      {"images/ppm-raw10.ppm", "PPM",
       Netpbm({{"FormatProfile", "Raw"},
               {"MaxValue", "1023"},
               {"BitDepth", "10"},
               {"Components", "3"},
               {"ColorType", "RGB"}})},
      {"images/pam-rgba.pam", "PAM",
       Netpbm({{"MaxValue", "65535"},
               {"BitDepth", "16"},
               {"Components", "4"},
               {"TupleType", "RGB_ALPHA"},
               {"ColorType", "RGBA"},
               {"Alpha", "Yes"}})},
      {"images/pam-grey.pam", "PAM",
       Netpbm({{"MaxValue", "65535"},
               {"BitDepth", "16"},
               {"Components", "1"},
               {"TupleType", "GRAYSCALE"},
               {"ColorType", "Greyscale"}})},
      {"images/pam-custom.pam",
       "PAM",
       {{"Width", "7"},
        {"Height", "5"},
        {"MaxValue", "4095"},
        {"BitDepth", "12"},
        {"Components", "2"},
        {"TupleType", "DEPTH MAP"}}},
      // Cut inside the maxval; a PAM header without its end.
      {"images/pgm-truncated.pgm", "PGM", {{"FormatProfile", "Raw"}}},
      {"images/pam-no-endhdr.pam", "PAM", {}},
  });
}

class NetpbmFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(NetpbmFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Netpbm, NetpbmFixture, testing::ValuesIn(Files()), GoldenName);

// A Netpbm header is read from the first page of the file; one whose comments run past that page
// is read on into the rest of what a header may take. Either way the pixels are not read.
TEST(NetpbmEdges, NetpbmHeaderReadsOnlyTheBytesItNeeds) {
  const struct {
    std::size_t commentBytes;
    std::size_t mostBytesRead;
  } cases[] = {
      {0, kHeadPageSize},
      {kHeadPageSize + 100, 16u << 10},  // past the first page, within a header's longest
  };
  for (const auto& c : cases) {
    std::string bytes = "P5\n# " + std::string(c.commentBytes, 'c') + "\n640 480\n255\n";
    bytes.resize(bytes.size() + 640 * 480, '\x7f');
    MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    const MediaReport report = AnalyseSource(source);
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), "640") << c.commentBytes;
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Height"), "480") << c.commentBytes;
    EXPECT_LE(source.BytesRead(), c.mostBytesRead) << c.commentBytes;
  }
}

}  // namespace
}  // namespace vxa::test
