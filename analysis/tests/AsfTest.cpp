// ASF (WMV, WMA): golden tables of every stream of every fixture, cross-checked with ffprobe
// -show_format -show_streams (the duration is the play duration less the preroll, ffprobe's
// stream duration) and exiftool (the content descriptions).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ContainerGolden.h"
#include "core/Source.h"
#include "formats/Analyser.h"

namespace vxa::test {
namespace {

const FieldMap kTags = {{"Title", "ASF Test"},
                        {"Performer", "The Testers"},
                        {"Copyright", "(c) Fixtures"},
                        {"Comment", "Made for tests"},
                        {"Genre", "Test"},
                        {"Album", "Fixtures Vol. 3"}};
const FieldMap kWmv2 = {
    {"ID", "1"}, {"Format", "WMV2"}, {"CodecID", "WMV2"}, {"Width", "64"}, {"Height", "48"}};
// ffmpeg writes no extended stream properties: the frame rate is the media objects' presentation
// times apart (ffprobe: 25/1).
const FieldMap kWmv2Timed = With(kWmv2, {{"FrameRate", "25.000"}});
const FieldMap kGeneral = With(kTags, {{"Format", "ASF"}, {"Duration", "1046"}});

const std::vector<GoldenFile>& Files() {
  static const std::vector<GoldenFile> files = {
      {"asf/wmv2-wmav2.wmv",
       {{Kind::General, With(kGeneral, {{"OverallBitRate", "82761"}})},
        {Kind::Video, kWmv2Timed},
        {Kind::Audio,
         {{"ID", "2"},
          {"Format", "WMA"},
          {"FormatProfile", "Version 2"},
          {"CodecID", "161"},
          {"Channels", "1"},
          {"SamplingRate", "44100"},
          {"BitRate", "32000"}}}}},
      {"asf/wmav2.wma",
       {{Kind::General,
         {{"Format", "ASF"},
          {"Duration", "1021"},
          {"Title", "Audio only"},
          {"OverallBitRate", "54582"}}},
        {Kind::Audio,
         {{"ID", "1"},
          {"Format", "WMA"},
          {"FormatProfile", "Version 2"},
          {"CodecID", "161"},
          {"Channels", "2"},
          {"SamplingRate", "22050"},
          {"BitRate", "24000"}}}}},
      // Recordings cut short of the size their headers declare (2 s in 1000- and 500-byte
      // packets): the end of the last whole packet each holds, its send time and duration.
      // ffprobe gives no duration for the video, the data over the bit rate (1352 ms) for the
      // audio, whose last whole packet ends at 1068 ms.
      {"asf/cut-recording.wmv",
       {{Kind::General, {{"Format", "ASF"}, {"Duration", "1021"}, {"OverallBitRate", "54848"}}},
        {Kind::Video, kWmv2Timed},
        {Kind::Audio,
         {{"ID", "2"},
          {"Format", "WMA"},
          {"FormatProfile", "Version 2"},
          {"CodecID", "161"},
          {"Channels", "1"},
          {"SamplingRate", "22050"},
          {"BitRate", "24000"}}}}},
      {"asf/cut-recording.wma",
       {{Kind::General, {{"Format", "ASF"}, {"Duration", "1068"}, {"OverallBitRate", "33708"}}},
        {Kind::Audio,
         {{"ID", "1"},
          {"Format", "WMA"},
          {"FormatProfile", "Version 2"},
          {"CodecID", "161"},
          {"Channels", "1"},
          {"SamplingRate", "22050"},
          {"BitRate", "24000"}}}}},
      // Cut inside the second stream's properties: what came before it.
      {"asf/bad-cut-header.wmv",
       {{Kind::General, With(kGeneral, {{"OverallBitRate", "6753"}})}, {Kind::Video, kWmv2}}},
      // An object size past the end of the header: the objects before it only.
      {"asf/bad-object-size.wmv",
       {{Kind::General, {{"Format", "ASF"}, {"Duration", "1046"}, {"OverallBitRate", "82761"}}}}},
  };
  return files;
}

class AsfFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(AsfFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Asf, AsfFixture, testing::ValuesIn(Files()), GoldenName);

// A cut recording whose packets do not read as packets: the data it holds over the streams' bit
// rate (4056 bytes at 24 kbit/s, as ffprobe reckons it); a whole file keeps its header's play
// duration whatever its packets hold.
TEST(AsfDuration, CutFileWithoutReadablePackets) {
  const struct {
    const char* fixture;
    const char* duration;
  } cases[] = {
      {"asf/cut-recording.wma", "1352"},
      {"asf/wmav2.wma", "1021"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    std::string file = ReadFixture(c.fixture);
    const std::size_t data = file.find(std::string("\x36\x26\xB2\x75", 4));
    ASSERT_NE(data, std::string::npos);
    std::fill(file.begin() + static_cast<std::ptrdiff_t>(data + 50), file.end(), '\0');
    MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    const MediaReport report = AnalyseSource(source);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Duration"), c.duration);
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Format"), "WMA");
  }
}

}  // namespace
}  // namespace vxa::test
