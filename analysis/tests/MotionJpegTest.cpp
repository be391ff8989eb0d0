// Motion JPEG frames built from JPEG's segment layout: SOI, the application segments a writer
// puts first (JFIF's APP0, Adobe's APP14), then the frame header: precision, height, width and
// each component's identifier, sampling factors (horizontal, vertical) and quantisation table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "metadata/MotionJpeg.h"

namespace vxa::codec {
namespace {

struct ComponentBytes {
  char id;
  std::uint8_t sampling;  // horizontal factor in the high nibble
};

std::string Segment(std::uint8_t marker, const std::string& data) {
  const std::size_t length = data.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF)} +
         data;
}

const std::string kJfif = Segment(0xE0, std::string("JFIF\0\x01\x02\0\0\x01\0\x01\0\0", 14));
std::string Adobe(std::uint8_t transform) {
  return Segment(0xEE, std::string("Adobe\0\x64\0\0\0\0", 11) + static_cast<char>(transform));
}

std::string FrameHeader(std::uint8_t precision, const std::vector<ComponentBytes>& components) {
  std::string data{static_cast<char>(precision),        '\0', '\x30', '\0', '\x40',
                   static_cast<char>(components.size())};
  for (const ComponentBytes& c : components) data += {c.id, static_cast<char>(c.sampling), '\0'};
  return Segment(0xC0, data);
}

const std::vector<ComponentBytes> kYuv420 = {{1, 0x22}, {2, 0x11}, {3, 0x11}};
const std::vector<ComponentBytes> kYuv422 = {{1, 0x21}, {2, 0x11}, {3, 0x11}};
const std::vector<ComponentBytes> kRgbIds = {{'R', 0x11}, {'G', 0x11}, {'B', 0x11}};

// ffprobe shows JFIF's YCbCr as bt470bg at full range (yuvj420p); RGB, YCCK and grey have no
// matrix, and a frame without the markers JFIF or Adobe name is still JFIF's.
TEST(MotionJpeg, FrameHeaderAndJfifColour) {
  const struct {
    const char* what;
    std::string segments;
    const char* chroma;
    std::uint32_t bitDepth;
    bool bt601FullRange;
  } cases[] = {
      {"JFIF, 4:2:0", kJfif + FrameHeader(8, kYuv420), "4:2:0", 8, true},
      {"no marker, 4:2:2", FrameHeader(8, kYuv422), "4:2:2", 8, true},
      {"JFIF and Adobe's YCbCr", kJfif + Adobe(1) + FrameHeader(8, kYuv420), "4:2:0", 8, true},
      {"Adobe's YCbCr without JFIF", Adobe(1) + FrameHeader(8, kYuv420), "4:2:0", 8, false},
      {"Adobe without a transform: RGB", kJfif + Adobe(0) + FrameHeader(8, kYuv420), "4:2:0", 8,
       false},
      {"RGB by the identifiers", kJfif + FrameHeader(8, kRgbIds), "4:4:4", 8, false},
      {"grey, 12 bits", kJfif + FrameHeader(12, {{1, 0x11}}), "", 12, false},
      {"chroma factors unequal", FrameHeader(8, {{1, 0x22}, {2, 0x11}, {3, 0x21}}), "", 8, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string frame = "\xFF\xD8" + c.segments + "\xFF\xDA";
    VideoParameters video;
    ASSERT_TRUE(ReadMotionJpegFrame(
        Bytes(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()), video));
    EXPECT_EQ(video.chroma, c.chroma);
    EXPECT_EQ(video.bitDepth, c.bitDepth);
    EXPECT_EQ(video.colour.matrix, c.bt601FullRange ? 6 : 2);
    EXPECT_EQ(video.colour.fullRange.value_or(false), c.bt601FullRange);
  }
}

// A frame cut before or within its frame header, or no JPEG at all, tells nothing.
TEST(MotionJpeg, CutOrForeignFramesLeaveTheParametersAlone) {
  const std::string whole = "\xFF\xD8" + kJfif + FrameHeader(8, kYuv420);
  for (const std::string& frame : {whole.substr(0, 2 + kJfif.size()),
                                   whole.substr(0, whole.size() - 4), std::string("RIFF0000")}) {
    SCOPED_TRACE(frame.size());
    VideoParameters video;
    EXPECT_FALSE(ReadMotionJpegFrame(
        Bytes(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()), video));
    EXPECT_EQ(video.chroma, "");
    EXPECT_EQ(video.bitDepth, 0u);
    EXPECT_FALSE(video.colour.fullRange.has_value());
  }
}

}  // namespace
}  // namespace vxa::codec
