// Paint Shop Pro images: no Debian tool writes them; the files are built from the published layout
// (Jasc's PSP file format document: the 32-byte signature, the version, "~BK\0" blocks, the
// General Image Attributes block). A copy of the first
// written to disk reads with `exiftool -n` as PSP, FileVersion 10 0, 8x8, ImageResolution 200,
// Compression 2, BitsPerSample 24.
#include <gtest/gtest.h>

#include <bit>

#include "BuiltBytes.h"
#include "ImageGolden.h"

namespace vxa::test {
namespace {

constexpr std::string_view kSignature("Paint Shop Pro Image File\n\x1a\0\0\0\0\0", 32);

// The General Image Attributes: width, height, resolution, its unit, compression, bits per pixel,
// planes, colours, the greyscale flag, the image's size, the active layer and the layer count.
Bytes8 Attributes(std::uint32_t width, std::uint32_t height, std::uint16_t bitDepth, bool grey) {
  Bytes8 data;
  data.Le(width, 4).Le(height, 4).Le(std::bit_cast<std::uint64_t>(200.0), 8).Le(1, 1);
  data.Le(2, 2).Le(bitDepth, 2).Le(1, 2).Le(std::uint64_t{1} << bitDepth, 4).Le(grey, 1);
  data.Le(192, 4).Le(0, 4).Le(3, 2).Le(0, 4);
  return data;
}

// A version 4+ file: blocks of "~BK\0", ID, total length; the attributes' data opens with its own
// length.
Bytes8 Version10(const Bytes8& attributes) {
  Bytes8 file;
  file.Text(kSignature).Le(10, 2).Le(0, 2);
  file.Text(std::string_view("~BK\0", 4)).Le(0, 2).Le(attributes.data.size() + 4, 4);
  file.Le(attributes.data.size() + 4, 4);
  file.data.insert(file.data.end(), attributes.data.begin(), attributes.data.end());
  return file;
}

const FieldMap kRgb = {{"Format", "PSP"},      {"Width", "8"},         {"Height", "8"},
                       {"ResolutionX", "200"}, {"ResolutionY", "200"}, {"Compression", "LZ77"},
                       {"BitDepth", "8"},      {"ColorType", "RGB"},   {"Components", "3"},
                       {"LayerCount", "3"}};

TEST(Psp, ReadsTheImageAttributesOfEitherBlockHeader) {
  ExpectReport(AnalyseBytes(Version10(Attributes(8, 8, 24, false)).data),
               OneImage("PSP", kRgb, {{"FormatVersion", "10.0"}}));

  // Version 3 (PSP 5): the block header has an initial length too, and the data no length.
  const Bytes8 attributes = Attributes(640, 480, 8, true);
  Bytes8 old;
  old.Text(kSignature).Le(3, 2).Le(0, 2);
  old.Text(std::string_view("~BK\0", 4)).Le(0, 2).Le(attributes.data.size(), 4);
  old.Le(attributes.data.size(), 4);
  old.data.insert(old.data.end(), attributes.data.begin(), attributes.data.end());
  ExpectReport(AnalyseBytes(old.data), OneImage("PSP",
                                                With(kRgb, {{"Width", "640"},
                                                            {"Height", "480"},
                                                            {"ColorType", "Greyscale"},
                                                            {"Components", "1"}}),
                                                {{"FormatVersion", "3.0"}}));
}

TEST(Psp, CutOrOverlongBlocksKeepWhatWasRead) {
  Bytes8 cut = Version10(Attributes(8, 8, 24, false));
  cut.data.resize(kSignature.size() + 4 + 10 + 4 + 6);  // the width and half the height
  ExpectReport(AnalyseBytes(cut.data),
               OneImage("PSP", {{"Format", "PSP"}}, {{"FormatVersion", "10.0"}}));

  // A first block whose length runs past the file: its attributes stand, the walk ends.
  Bytes8 overlong = Version10(Attributes(8, 8, 24, false));
  overlong.data[kSignature.size() + 4 + 6] = 0xFF;
  overlong.data[kSignature.size() + 4 + 9] = 0x7F;
  ExpectReport(AnalyseBytes(overlong.data), OneImage("PSP", kRgb, {{"FormatVersion", "10.0"}}));

  // The signature alone.
  Bytes8 bare;
  bare.Text(kSignature);
  ExpectReport(AnalyseBytes(bare.data), OneImage("PSP", {{"Format", "PSP"}}));
}

}  // namespace
}  // namespace vxa::test
