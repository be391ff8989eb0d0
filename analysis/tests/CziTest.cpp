// Zeiss CZI images: no Debian tool writes them; the files are built from the published layout
// (the ZISRAW file format: 32-byte segment headers of a 16-byte ID and two 64-bit sizes; the
// ZISRAWFILE segment's major and minor version, GUIDs, file part, directory and metadata
// positions; the ZISRAWMETADATA segment's XML size, attachment size, 248 spare bytes, the XML).
// A copy of the first written to disk reads with `exiftool -n` as CZI, ZISRAWVersion 1 0.
#include <gtest/gtest.h>

#include "BuiltBytes.h"
#include "ImageGolden.h"

namespace vxa::test {
namespace {

constexpr std::string_view kXml =
    "<ImageDocument><Metadata><Information><Image><SizeX>1388</SizeX><SizeY>1040</SizeY>"
    "<SizeC>2</SizeC></Image></Information></Metadata></ImageDocument>";

std::vector<std::uint8_t> Build(std::string_view xml, std::uint64_t metadataPosition = 512) {
  Bytes8 file;
  file.Text(std::string_view("ZISRAWFILE\0\0\0\0\0\0", 16)).Le(480, 8).Le(480, 8);
  file.Le(1, 4).Le(0, 4).Zeros(8).Zeros(32).Le(0, 4).Le(0, 8).Le(metadataPosition, 8);
  file.Zeros(512 - file.data.size());
  file.Text(std::string_view("ZISRAWMETADATA\0\0", 16))
      .Le(256 + xml.size(), 8)
      .Le(256 + xml.size(), 8);
  file.Le(xml.size(), 4).Le(0, 4).Zeros(248).Text(xml);
  return file.data;
}

TEST(Czi, ReadsTheVersionAndTheMetadataSize) {
  ExpectReport(AnalyseBytes(Build(kXml)),
               OneImage("CZI", {{"Format", "CZI"}, {"Width", "1388"}, {"Height", "1040"}},
                        {{"FormatVersion", "1.0"}}));
}

TEST(Czi, WithoutAReadableMetadataSegmentGivesTheFormat) {
  const std::vector<GoldenStream> bare =
      OneImage("CZI", {{"Format", "CZI"}}, {{"FormatVersion", "1.0"}});
  ExpectReport(AnalyseBytes(Build("<ImageDocument/>")), bare);
  ExpectReport(AnalyseBytes(Build(kXml, 1u << 30)), bare);  // a position past the file
  ExpectReport(AnalyseBytes(Build(kXml, 64)), bare);        // not a metadata segment there
  std::vector<std::uint8_t> cut = Build(kXml);
  cut.resize(cut.size() - kXml.size() + kXml.find("</SizeY>") - 2);  // SizeY's number cut
  ExpectReport(AnalyseBytes(cut), bare);
  cut.resize(40);
  ExpectReport(AnalyseBytes(cut), OneImage("CZI", {{"Format", "CZI"}}, {{"FormatVersion", "1.0"}}));
  cut.resize(20);
  ExpectReport(AnalyseBytes(cut), OneImage("CZI", {{"Format", "CZI"}}));
}

}  // namespace
}  // namespace vxa::test
