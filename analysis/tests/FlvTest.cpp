// Flash Video: golden tables of every stream of every fixture, cross-checked with ffprobe
// -show_format -show_streams (the metadata's data rates are kilobits of 1024 bits, as ffmpeg
// writes them).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ContainerGolden.h"
#include "core/Source.h"
#include "formats/Analyser.h"

namespace vxa::test {
namespace {

// The AVC and AAC configurations of the sequence header tags, read as MP4's (ffprobe: Constrained
// Baseline, level 10, 64x48 at 4:3, progressive; AAC LC, mono, 44.1 kHz).
const FieldMap kAvc = {{"Format", "AVC"},
                       {"CodecID", "7"},
                       {"FormatProfile", "Constrained Baseline@L1"},
                       {"Width", "64"},
                       {"Height", "48"},
                       {"DisplayAspectRatio", "1.333"},
                       {"FrameRate", "25.000"},
                       {"BitDepth", "8"},
                       {"ScanType", "Progressive"},
                       {"ChromaSubsampling", "4:2:0"}};
const FieldMap kAac = {{"Format", "AAC"},        {"BitRateMode", "Variable"},
                       {"CodecID", "10"},        {"FormatProfile", "LC"},
                       {"Channels", "1"},        {"ChannelLayout", "FC"},
                       {"SamplingRate", "44100"}};

const std::vector<GoldenFile>& Files() {
  static const std::vector<GoldenFile> files = {
      // Picture size, frame rate and bit rates from onMetaData.
      {"flv/h264-aac.flv",
       {{Kind::General, {{"Format", "FLV"}, {"Duration", "1023"}, {"OverallBitRate", "64978"}}},
        {Kind::Video, kAvc},
        {Kind::Audio, With(kAac, {{"BitRate", "32000"}})}}},
      // MP3 states its version, layer, channels and rate in its frame header.
      {"flv/h263-mp3.flv",
       {{Kind::General, {{"Format", "FLV"}, {"Duration", "1050"}, {"OverallBitRate", "58286"}}},
        {Kind::Video,
         {{"Format", "Sorenson Spark"},
          {"CodecID", "2"},
          {"Width", "96"},
          {"Height", "64"},
          {"ChromaSubsampling", "4:2:0"},
          {"BitDepth", "8"},
          {"FrameRate", "15.000"},
          {"BitRate", "200000"}}},
        {Kind::Audio,
         {{"ChannelLayout", "FL FR"},
          {"Format", "MPEG Audio"},
          {"CodecID", "2"},
          {"FormatVersion", "Version 2"},
          {"FormatProfile", "Layer 3"},
          {"Channels", "2"},
          {"ChannelMode", "Joint stereo"},
          {"SamplingRate", "22050"},
          {"BitRate", "32000"}}}}},
      // No metadata: the duration is the last tag's timestamp, as ffprobe has it.
      {"flv/no-metadata.flv",
       {{Kind::General, {{"Format", "FLV"}, {"Duration", "983"}, {"OverallBitRate", "67622"}}},
        {Kind::Video, kAvc},
        {Kind::Audio, kAac}}},
      // Cut inside the first video tag: the metadata, without a stream.
      {"flv/bad-cut.flv",
       {{Kind::General, {{"Format", "FLV"}, {"Duration", "1023"}, {"OverallBitRate", "2471"}}}}},
  };
  return files;
}

class FlvFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(FlvFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Flv, FlvFixture, testing::ValuesIn(Files()), GoldenName);

std::string BigEndian(std::uint64_t value, int bytes) {
  std::string text;
  for (int i = bytes - 1; i >= 0; --i) text.push_back(static_cast<char>(value >> (8 * i)));
  return text;
}

std::string AmfNumber(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return '\0' + BigEndian(bits, 8);
}

std::string Tag(std::uint8_t type, const std::string& body) {
  return static_cast<char>(type) + BigEndian(body.size(), 3) + std::string(7, '\0') + body +
         BigEndian(11 + body.size(), 4);
}

// A video-only FLV: onMetaData saying 320x240, then one video tag of the given data.
std::string FlvWithVideoTag(const std::string& data) {
  const std::string metadata = "\x02" + BigEndian(10, 2) + "onMetaData" + "\x08" + BigEndian(2, 4) +
                               BigEndian(5, 2) + "width" + AmfNumber(320) + BigEndian(6, 2) +
                               "height" + AmfNumber(240) + std::string("\0\0\x09", 3);
  return std::string("FLV\x01\x01\0\0\0\x09", 9) + std::string(4, '\0') + Tag(18, metadata) +
         Tag(9, data);
}

// Bits written most significant first, the last byte padded with zeros.
std::string Bits(const std::vector<std::pair<std::uint32_t, unsigned>>& fields) {
  std::string bytes;
  unsigned used = 0;
  for (const auto& [value, count] : fields)
    for (unsigned i = count; i-- > 0; ++used) {
      if (used % 8 == 0) bytes.push_back('\0');
      if ((value >> i) & 1) bytes.back() = static_cast<char>(bytes.back() | (0x80 >> (used % 8)));
    }
  return bytes;
}

// A Sorenson Spark picture header: start code, version 1, temporal reference, size code, then
// the custom size's fields.
std::string SparkPicture(std::uint32_t code, std::vector<std::pair<std::uint32_t, unsigned>> size) {
  std::vector<std::pair<std::uint32_t, unsigned>> fields = {{1, 17}, {1, 5}, {0, 8}, {code, 3}};
  fields.insert(fields.end(), size.begin(), size.end());
  fields.push_back({0, 16});  // what follows: picture type, quantiser...
  return Bits(fields);
}

// The picture size of the stream's first video tag stands over the metadata's (ffprobe reads the
// stream's); one the tag does not tell (an inter frame, a damaged header) leaves the metadata's.
// VP6 frames are built from the VP6 key frame header's layout: frame type, quantiser and the
// separated-coefficients flag, version and filter bits, a 16-bit partition offset when the
// coefficients are separated or there is no filter header, then macroblock rows and columns. FLV
// puts a byte of crop nibbles (right, bottom) before the frame, and a 24-bit alpha offset after
// it for VP6 with alpha. The first case has the layout of a Flash sample's frame that ffprobe
// shows as 192x154 where its metadata says 320x240.
TEST(FlvVideoSize, FromTheFirstFrameOverTheMetadata) {
  const struct {
    const char* what;
    std::string tag;
    const char* format;
    const char* width;
    const char* height;
    bool coded;  // the frame header reads, so its codec's fixed 8-bit 4:2:0 is shown
  } cases[] = {
      {"VP6, bottom crop 6", std::string("\x14\x06\x78\x46\x0A\x0C\x0A\x0C", 8), "VP6", "192",
       "154", true},
      {"VP6 without a filter header: the partition offset first",
       std::string("\x14\x00\x78\x40\x00\x10\x08\x0B\x08\x0B", 10), "VP6", "176", "128", true},
      {"VP6 with alpha, separated coefficients, crops 2 and 1",
       std::string("\x15\x21\x00\x00\x20\x79\x46\x00\x10\x0F\x14\x0F\x14", 13), "VP6", "318", "239",
       true},
      {"VP6 inter frame", std::string("\x24\x00\xF8\x46\x0A\x0C", 6), "VP6", "320", "240", false},
      {"VP6 cropped by the most a nibble says", std::string("\x14\xFF\x78\x46\x01\x01", 6), "VP6",
       "1", "1", true},
      {"VP6 of no macroblock columns", std::string("\x14\x00\x78\x46\x0A\x00", 6), "VP6", "320",
       "240", false},
      {"VP6 cut in its header", std::string("\x14\x00\x78\x46\x0A", 5), "VP6", "320", "240", false},
      {"Spark, size code 3", "\x12" + SparkPicture(3, {}), "Sorenson Spark", "176", "144", true},
      {"Spark, 8-bit custom size", "\x12" + SparkPicture(0, {{200, 8}, {150, 8}}), "Sorenson Spark",
       "200", "150", true},
      {"Spark, 16-bit custom size", "\x12" + SparkPicture(1, {{400, 16}, {300, 16}}),
       "Sorenson Spark", "400", "300", true},
      {"Spark, reserved size code", "\x12" + SparkPicture(7, {}), "Sorenson Spark", "320", "240",
       false},
      {"Spark without its start code", std::string("\x12\x00\x00\x00\x00\x00\x00", 7),
       "Sorenson Spark", "320", "240", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = FlvWithVideoTag(c.tag);
    MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    const MediaReport report = AnalyseSource(source);
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Format"), c.format);
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Width"), c.width);
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Height"), c.height);
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "ChromaSubsampling"), c.coded ? "4:2:0" : "");
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "BitDepth"), c.coded ? "8" : "");
  }
}

// ffmpeg's Sorenson Spark fixture with its metadata's size changed: the coded 96x64 stands.
TEST(FlvVideoSize, SparkFixtureOverWrongMetadata) {
  std::string file = ReadFixture("flv/h263-mp3.flv");
  for (const auto& [key, value] : {std::pair{"width", 320.0}, std::pair{"height", 240.0}}) {
    const std::size_t at = file.find(std::string(key) + '\0');
    ASSERT_NE(at, std::string::npos);
    file.replace(at + std::strlen(key), 9, AmfNumber(value));
  }
  MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
  const MediaReport report = AnalyseSource(source);
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Width"), "96");
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Height"), "64");
}

}  // namespace
}  // namespace vxa::test
