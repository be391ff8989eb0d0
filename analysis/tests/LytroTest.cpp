// Lytro light-field packages: no Debian tool writes them; the files are built from the published
// layout (the LFP container: "\x89LFP\r\n\x1a\n", version, length; sections "\x89LFM" and
// "\x89LFC" of magic, zero, 32-bit big-endian length, an 80-byte SHA-1 name, the data padded to 16
// bytes). A copy of the first written to disk reads with `exiftool -n` as LFP, ImageWidth 3280,
// ImageHeight 3280, Make "Lytro, Inc.", Model "F01".
#include <gtest/gtest.h>

#include "BuiltBytes.h"
#include "ImageGolden.h"

namespace vxa::test {
namespace {

void Section(Bytes8& file, char kind, std::string_view data) {
  file.Text("\x89LF").Text(std::string(1, kind)).Text("\r\n\x1a\n").Le(0, 4).Be(data.size(), 4);
  file.Text("sha1-0123456789abcdef0123456789abcdef01234567").Zeros(80 - 45);
  file.Text(data).Zeros((16 - data.size() % 16) % 16);
}

Bytes8 Package(std::string_view metadata, std::string_view content) {
  Bytes8 file;
  file.Text("\x89LFP\r\n\x1a\n").Be(1, 4).Be(0, 4);
  Section(file, 'M', metadata);
  Section(file, 'C', content);
  return file;
}

// The picture's table of frames, then a frame's metadata: nested objects with "width" and
// "height" in more than one of them, the image's the ones wanted.
constexpr std::string_view kTable = R"({ "picture" : { "frameArray" : [ { "frame" : {
  "imageRef" : "sha1-00" } } ] }, "thumbnail" : { "width" : 128, "height" : 96 } })";
constexpr std::string_view kFrame = R"({
  "type" : "lightField",
  "camera" : { "make" : "Lytro, Inc.", "model" : "F01" },
  "image" : {
    "rawDetails" : { "pixelFormat" : { "white" : { "width" : 1 } } },
    "width" : 3280,
    "height" : 3280,
    "orientation" : 1
  }
})";

TEST(Lytro, ReadsTheImageObjectOfTheMetadata) {
  ExpectReport(AnalyseBytes(Package(kTable, kFrame).data),
               OneImage("LFP", {{"Format", "LFP"},
                                {"Width", "3280"},
                                {"Height", "3280"},
                                {"CameraMake", "Lytro, Inc."},
                                {"CameraModel", "F01"}}));
}

TEST(Lytro, BadSectionsGiveNoSize) {
  // A section whose length runs past the file, one cut in its header, and JSON cut inside the
  // image object.
  Bytes8 overlong = Package(kTable, kFrame);
  overlong.data[16 + 12] = 0x7F;
  ExpectReport(AnalyseBytes(overlong.data), OneImage("LFP", {{"Format", "LFP"}}));
  Bytes8 cut = Package(kTable, kFrame);
  cut.data.resize(16 + 40);
  ExpectReport(AnalyseBytes(cut.data), OneImage("LFP", {{"Format", "LFP"}}));
  const std::string_view halfFrame = kFrame.substr(0, kFrame.find("\"height\""));
  ExpectReport(
      AnalyseBytes(Package(kTable, halfFrame).data),
      OneImage("LFP", {{"Format", "LFP"}, {"CameraMake", "Lytro, Inc."}, {"CameraModel", "F01"}}));
}

}  // namespace
}  // namespace vxa::test
