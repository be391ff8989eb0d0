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

// A parasite: its name with the NUL, flags, the data's size (`declared`, else its own) and data.
void Parasite(Bytes8& out, std::string_view name, std::string_view data,
              std::uint32_t declared = 0) {
  out.Be(name.size() + 1, 4).Text(name).Zeros(1).Be(1, 4);
  out.Be(declared != 0 ? declared : data.size(), 4).Text(data);
}

// An EXIF block as GIMP keeps it (libexif's "Exif\0\0" first): big-endian, IFD0 with Make.
std::string ExifParasite() {
  Bytes8 tiff;
  tiff.Text("Exif").Zeros(2).Text("MM").Be(42, 2).Be(8, 4).Be(1, 2);
  tiff.Be(0x010F, 2).Be(2, 2).Be(6, 4).Be(26, 4).Be(0, 4).Text("Gimpy").Zeros(1);
  return {tiff.data.begin(), tiff.data.end()};
}

// An XCF of version 11 whose image properties hold `parasites` (PROP_PARASITES) before PROP_END.
std::vector<std::uint8_t> XcfWithParasites(const Bytes8& parasites) {
  Bytes8 file;
  file.Text("gimp xcf v011").Zeros(1).Be(64, 4).Be(48, 4).Be(0, 4).Be(150, 4);
  file.Be(21, 4)
      .Be(parasites.data.size(), 4)
      .Text(std::string_view(reinterpret_cast<const char*>(parasites.data.data()),
                             parasites.data.size()));
  file.Be(0, 4).Be(0, 4).Zeros(8);
  return file.data;
}

// The photo's EXIF ("exif-data") and XMP ("gimp-metadata" after GIMP_XMP_1) parasites, among
// GIMP's own; a parasite declaring more than the property holds gives what lies inside it.
TEST(XcfParasites, ExifAndXmpOfThePhotoOpened) {
  const std::string xmp =
      "GIMP_XMP_1<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
      "xmlns:tiff='http://ns.adobe.com/tiff/1.0/' tiff:Model='Xmp Model'/></rdf:RDF></x:xmpmeta>";
  Bytes8 both;
  Parasite(both, "gimp-comment", "Created with GIMP");
  Parasite(both, "exif-data", ExifParasite());
  Parasite(both, "gimp-metadata", xmp);
  Bytes8 absurd;
  Parasite(absurd, "exif-data", ExifParasite(), 0xFFFFFFF0);
  Bytes8 xmpWithoutPrefix;
  Parasite(xmpWithoutPrefix, "gimp-metadata", xmp.substr(10));
  const struct {
    const char* label;
    const Bytes8& parasites;
    const char* make;
    const char* model;
  } cases[] = {
      {"both", both, "Gimpy", "Xmp Model"},
      {"size past the property", absurd, "Gimpy", ""},
      {"no GIMP_XMP_1 prefix", xmpWithoutPrefix, "", ""},
  };
  for (const auto& c : cases) {
    const MediaReport report = AnalyseBytes(XcfWithParasites(c.parasites));
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), "64") << c.label;
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "CameraMake"), c.make) << c.label;
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "CameraModel"), c.model) << c.label;
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "LayerCount"), "0") << c.label;
  }
}

}  // namespace
}  // namespace vxa::test
