// JPEG 2000: JP2 files and a bare codestream of make-pro-images.sh (opj_compress), damaged boxes,
// and a HEIF file with a JPEG 2000 item built from the published layout. Sizes, components and
// colour spaces cross-checked with exiftool -n (ImageSize, Compression 7, ColorSpace 16 and 17)
// and ffprobe (jpeg2000, 8x6, rgb24 and gray); progression, levels and wavelet are the options
// the script gives opj_compress (-n resolutions, -p RPCL, -I for the 9/7 wavelet).
#include <gtest/gtest.h>

#include "BuiltBytes.h"
#include "ContainerGolden.h"
#include "FixtureSupport.h"

namespace vxa::test {
namespace {

FieldMap Jp2(const FieldMap& changes) {
  return With({{"Format", "JPEG 2000"},
               {"Width", "8"},
               {"Height", "6"},
               {"BitDepth", "8"},
               {"Components", "3"},
               {"ColorType", "sRGB"},
               {"ColorSpace", "sRGB"},
               {"Compression", "Wavelet 5/3"},
               {"CompressionMode", "Lossless"},
               {"ProgressionOrder", "LRCP"},
               {"DecompositionLevels", "2"}},
              changes);
}

const FieldMap kJp2General = {
    {"Format", "JPEG 2000"}, {"FormatProfile", "JP2"}, {"CodecID", "jp2 "}};
// What the header box gives without the codestream.
const FieldMap kNoCodestream = {{"Compression", ""},
                                {"CompressionMode", ""},
                                {"ProgressionOrder", ""},
                                {"DecompositionLevels", ""}};

const GoldenFile kJpeg2000Files[] = {
    {"images/pro-lossless.jp2", {{Kind::General, kJp2General}, {Kind::Image, Jp2({})}}},
    {"images/pro-grey.jp2",
     {{Kind::General, kJp2General},
      {Kind::Image, Jp2({{"Components", "1"},
                         {"ColorType", "Greyscale"},
                         {"ColorSpace", "Greyscale"},
                         {"Compression", "Wavelet 9/7"},
                         {"CompressionMode", "Lossy"},
                         {"DecompositionLevels", "0"}})}}},
    {"images/pro-lossy.j2k",
     {{Kind::General, {{"Format", "JPEG 2000"}, {"FormatProfile", "Codestream"}}},
      {Kind::Image, Jp2({{"ColorType", ""},
                         {"ColorSpace", ""},
                         {"Compression", "Wavelet 9/7"},
                         {"CompressionMode", "Lossy"},
                         {"ProgressionOrder", "RPCL"},
                         {"DecompositionLevels", "1"}})}}},
    // After jp2h, a box whose 64-bit length runs 2^60 bytes: it ends the walk before the
    // codestream; and one whose 64-bit length is shorter than its header.
    {"images/pro-bad-xlbox.jp2", {{Kind::General, kJp2General}, {Kind::Image, Jp2(kNoCodestream)}}},
    {"images/pro-short-xlbox.jp2",
     {{Kind::General, kJp2General}, {Kind::Image, Jp2(kNoCodestream)}}},
    // jp2h of length 0 runs to the end of the file: its boxes are read, the codestream inside it
    // is not a header box.
    {"images/pro-zero-box.jp2", {{Kind::General, kJp2General}, {Kind::Image, Jp2(kNoCodestream)}}},
};

class Jpeg2000Fixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(Jpeg2000Fixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Jpeg2000, Jpeg2000Fixture, testing::ValuesIn(kJpeg2000Files), GoldenName);

// An ISO box: size, type, payload.
std::vector<std::uint8_t> Box(std::string_view type, const std::vector<std::uint8_t>& payload) {
  Bytes8 box;
  box.Be(8 + payload.size(), 4).Text(type);
  box.data.insert(box.data.end(), payload.begin(), payload.end());
  return box.data;
}

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// HEIF with one j2k1 item (ISO/IEC 15444-16): ftyp naming mif1 and j2ki, a meta box with the
// item, its ispe and j2kH (holding a JPEG 2000 colr) properties, and the codestream of
// pro-lossy.j2k in mdat.
std::vector<std::uint8_t> HeifWithJpeg2000(std::string_view majorBrand) {
  const std::string codestream = ReadFixture("images/pro-lossy.j2k");
  const std::vector<std::uint8_t> ftyp =
      Box("ftyp", Bytes8().Text(majorBrand).Be(0, 4).Text("mif1j2ki").data);
  const std::vector<std::uint8_t> hdlr = Box("hdlr", Bytes8().Zeros(8).Text("pict").Zeros(13).data);
  const std::vector<std::uint8_t> pitm = Box("pitm", Bytes8().Zeros(4).Be(1, 2).data);
  const std::vector<std::uint8_t> infe =
      Box("infe", Bytes8().Be(0x02000000, 4).Be(1, 2).Be(0, 2).Text("j2k1").Zeros(1).data);
  const std::vector<std::uint8_t> iinf = Box("iinf", Join({Bytes8().Zeros(4).Be(1, 2).data, infe}));
  const std::vector<std::uint8_t> ispe = Box("ispe", Bytes8().Zeros(4).Be(8, 4).Be(6, 4).data);
  const std::vector<std::uint8_t> colr = Box("colr", Bytes8().Be(1, 1).Zeros(2).Be(16, 4).data);
  const std::vector<std::uint8_t> j2kH = Box("j2kH", colr);
  const std::vector<std::uint8_t> ipco = Box("ipco", Join({ispe, j2kH}));
  const std::vector<std::uint8_t> ipma =
      Box("ipma", Bytes8().Zeros(4).Be(1, 4).Be(1, 2).Be(2, 1).Be(0x81, 1).Be(0x02, 1).data);
  const std::vector<std::uint8_t> iprp = Box("iprp", Join({ipco, ipma}));
  // iloc version 0: offset and length sizes 4, base offset size 0; one item, one extent.
  const auto meta = [&](std::uint32_t dataOffset) {
    const std::vector<std::uint8_t> iloc = Box("iloc", Bytes8()
                                                           .Zeros(4)
                                                           .Be(0x44, 1)
                                                           .Be(0, 1)
                                                           .Be(1, 2)
                                                           .Be(1, 2)
                                                           .Be(0, 2)
                                                           .Be(1, 2)
                                                           .Be(dataOffset, 4)
                                                           .Be(codestream.size(), 4)
                                                           .data);
    return Box("meta", Join({Bytes8().Zeros(4).data, hdlr, pitm, iinf, iloc, iprp}));
  };
  const std::size_t before = ftyp.size() + meta(0).size() + 8;
  std::vector<std::uint8_t> mdat = Bytes8().Be(8 + codestream.size(), 4).Text("mdat").data;
  mdat.insert(mdat.end(), codestream.begin(), codestream.end());
  return Join({ftyp, meta(static_cast<std::uint32_t>(before)), mdat});
}

TEST(HeifJpeg2000, ItemIsReadWithItsCodestreamAndHeaderBoxes) {
  // The major brand names JPEG 2000, or only the compatible brands do.
  for (const std::string_view brand : {"j2ki", "isom"}) {
    SCOPED_TRACE(brand);
    const MediaReport report = AnalyseBytes(HeifWithJpeg2000(brand));
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Format"), "HEIF");
    ASSERT_EQ(report.Count(Kind::Image), 1u);
    const std::map<std::string, std::string> want = {
        {"Format", "JPEG 2000"},
        {"Width", "8"},
        {"Height", "6"},
        {"BitDepth", "8"},
        {"Components", "3"},
        {"Compression", "Wavelet 9/7"},
        {"CompressionMode", "Lossy"},
        {"ProgressionOrder", "RPCL"},
        {"DecompositionLevels", "1"},
        {"ColorType", "sRGB"},
        {"ColorSpace", "sRGB"},
    };
    for (const auto& [name, value] : want)
      EXPECT_EQ(FieldOf(report, Kind::Image, 0, name), value) << name;
  }
}

}  // namespace
}  // namespace vxa::test
