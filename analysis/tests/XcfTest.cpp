// GIMP XCF: GIMP is not among the fixture tools; files are built from the published layout
// (signature and version, canvas, precision from version 4, properties to PROP_END, the layer
// offsets to a zero one).
#include <gtest/gtest.h>

#include <cstring>

#include "BuiltBytes.h"
#include "ImageGolden.h"

namespace vxa::test {
namespace {

std::vector<std::uint8_t> Xcf(std::string_view version, std::uint32_t baseType, int layers,
                              bool wide) {
  Bytes8 file;
  file.Text("gimp xcf ").Text(version).Zeros(1).Be(640, 4).Be(480, 4).Be(baseType, 4);
  if (version != "file" && version >= "v004") file.Be(150, 4);  // 8-bit gamma (v7 numbering)
  file.Be(17, 4).Be(1, 4).Be(2, 1);                             // PROP_COMPRESSION: zlib
  std::uint32_t dpi = 0;
  const float resolution = 300;
  std::memcpy(&dpi, &resolution, 4);
  file.Be(19, 4).Be(8, 4).Be(dpi, 4).Be(dpi, 4);  // PROP_RESOLUTION
  file.Be(0, 4).Be(0, 4);                         // PROP_END
  for (int i = 0; i < layers; ++i) file.Be(4096 + i * 64, wide ? 8 : 4);
  file.Zeros(wide ? 8 : 4);
  return file.data;
}

TEST(Xcf, ReadsCanvasPropertiesAndLayers) {
  const FieldMap common = {{"Format", "XCF"},       {"Width", "640"},       {"Height", "480"},
                           {"Compression", "zlib"}, {"ResolutionX", "300"}, {"ResolutionY", "300"}};
  ExpectReport(
      AnalyseBytes(Xcf("v011", 1, 3, true)),
      OneImage("XCF",
               With(common, {{"ColorType", "Greyscale"}, {"BitDepth", "8"}, {"LayerCount", "3"}}),
               {{"FormatVersion", "11"}}));
  ExpectReport(
      AnalyseBytes(Xcf("file", 0, 1, false)),
      OneImage("XCF", With(common, {{"ColorType", "RGB"}, {"BitDepth", "8"}, {"LayerCount", "1"}}),
               {{"FormatVersion", "0"}}));
  // The layer list cut by the end of the file: the offsets there are counted.
  std::vector<std::uint8_t> cut = Xcf("v003", 2, 5, false);
  cut.resize(cut.size() - 4 - 8);
  ExpectReport(
      AnalyseBytes(cut),
      OneImage("XCF",
               With(common, {{"ColorType", "Palette"}, {"BitDepth", "8"}, {"LayerCount", "3"}}),
               {{"FormatVersion", "3"}}));
}

}  // namespace
}  // namespace vxa::test
