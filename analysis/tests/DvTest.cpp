// Raw DV: golden tables of the fixtures ffmpeg writes (make-dv.sh; all but the NTSC frame cut
// after their first DIF sequence), cross-checked with ffprobe -show_format -show_streams (size,
// frame rate, aspect ratio, one stereo audio stream per channel pair, the format bit rate of the
// frames, DV25's video bit rate of 25 Mbit/s) and exiftool (chroma sampling as its Colorimetry,
// scan type, audio bits per sample), and copies changed in their packs or cut, with what stays
// readable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContainerGolden.h"

namespace vxa::test {
namespace {

// One DIF sequence of a 625/50 DV25 frame (144000 bytes at 25 frames a second).
constexpr const char* kCutDuration = "3";

FieldMap Pal(FieldMap changes) {
  return With({{"Format", "DV"},
               {"Width", "720"},
               {"Height", "576"},
               {"FrameRate", "25.000"},
               {"DisplayAspectRatio", "1.333"},
               {"ScanType", "Interlaced"},
               {"ChromaSubsampling", "4:2:0"},
               {"BitRate", "25000000"},
               {"Duration", kCutDuration}},
              changes);
}
FieldMap Pcm(FieldMap changes) {
  return With({{"Format", "PCM"},
               {"Channels", "2"},
               {"SamplingRate", "48000"},
               {"BitDepth", "16"},
               {"BitRate", "1536000"},
               {"BitRateMode", "Constant"},
               {"Duration", kCutDuration}},
              changes);
}
FieldMap General(FieldMap changes) {
  return With({{"Format", "DV"}, {"Duration", kCutDuration}, {"OverallBitRate", "28800000"}},
              changes);
}

std::vector<GoldenFile> Files() {
  const FieldMap dv50 = {{"FormatProfile", "DVCPRO 50"},
                         {"ChromaSubsampling", "4:2:2"},
                         {"BitRate", "50000000"},
                         {"Duration", "2"}};
  const FieldMap hd1080 = {{"FormatProfile", "DVCPRO HD"},
                           {"Width", "1440"},
                           {"Height", "1080"},
                           {"DisplayAspectRatio", "1.778"},
                           {"ChromaSubsampling", "4:2:2"},
                           {"BitRate", "100000000"},
                           {"Duration", "1"}};
  const FieldMap hdAudio = Pcm({{"Duration", "1"}});
  return {
      {"dv/pal-4x3.dv",
       {{Kind::General, General({})}, {Kind::Video, Pal({})}, {Kind::Audio, Pcm({})}}},
      {"dv/pal-32k.dv",
       {{Kind::General, General({})},
        {Kind::Video, Pal({})},
        {Kind::Audio, Pcm({{"SamplingRate", "32000"}, {"BitRate", "1024000"}})}}},
      // One whole frame: 120000 bytes at 30000/1001 frames a second (ffprobe: 0.033367 s).
      {"dv/ntsc-16x9.dv",
       {{Kind::General, General({{"Duration", "33"}, {"OverallBitRate", "28771229"}})},
        {Kind::Video, Pal({{"Height", "480"},
                           {"FrameRate", "29.970"},
                           {"DisplayAspectRatio", "1.778"},
                           {"ChromaSubsampling", "4:1:1"},
                           {"FrameCount", "1"},
                           {"Duration", "33"}})},
        {Kind::Audio, Pcm({{"Duration", "33"}})}}},
      // SMPTE 314M's 625/50 DV25 samples 4:1:1; no audio.
      {"dv/dvcpro25-pal.dv",
       {{Kind::General, General({})},
        {Kind::Video, Pal({{"FormatProfile", "DVCPRO"}, {"ChromaSubsampling", "4:1:1"}})}}},
      // Two DIF channels, two stereo pairs (exiftool: 4 channels).
      {"dv/dvcpro50-pal.dv",
       {{Kind::General, General({{"Duration", "2"}, {"OverallBitRate", "57600000"}})},
        {Kind::Video, Pal(dv50)},
        {Kind::Audio, Pcm({{"Duration", "2"}})},
        {Kind::Audio, Pcm({{"Duration", "2"}})}}},
      // Four DIF channels and four stereo pairs.
      {"dv/dvcprohd-1080i50.dv",
       {{Kind::General, General({{"Duration", "1"}, {"OverallBitRate", "115200000"}})},
        {Kind::Video, Pal(hd1080)},
        {Kind::Audio, hdAudio},
        {Kind::Audio, hdAudio},
        {Kind::Audio, hdAudio},
        {Kind::Audio, hdAudio}}},
      // 720p is progressive whatever the interlace flag says (exiftool reads the flag:
      // Interlaced); 240000 bytes at 60000/1001 frames a second.
      {"dv/dvcprohd-720p60.dv",
       {{Kind::General, General({{"Duration", "1"}, {"OverallBitRate", "115084915"}})},
        {Kind::Video, Pal({{"FormatProfile", "DVCPRO HD"},
                           {"Width", "960"},
                           {"Height", "720"},
                           {"FrameRate", "59.940"},
                           {"DisplayAspectRatio", "1.778"},
                           {"ScanType", "Progressive"},
                           {"ChromaSubsampling", "4:2:2"},
                           {"BitRate", "100000000"},
                           {"Duration", "1"}})}}},
  };
}

class DvFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(DvFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Dv, DvFixture, testing::ValuesIn(Files()), GoldenName);

std::vector<std::uint8_t> FixtureBytes(const char* name) {
  const std::string text = ReadFixture(name);
  return {text.begin(), text.end()};
}

// Where the packs of the first DIF sequence lie: the VAUX block that holds the video source and
// control packs, and the audio block that holds the audio source pack.
constexpr std::size_t kVideoControlPack = 5 * 80 + 3 + 10 * 5;
constexpr std::size_t kAudioSourcePack = (6 + 3 * 16) * 80 + 3;

TEST(DvFrames, CountWholeFramesAndTimeTheFileBySize) {
  std::vector<std::uint8_t> file = FixtureBytes("dv/pal-4x3.dv");
  // Three frames and a half: 3 whole frames, 140 ms (exiftool: 0.14 s).
  file.resize(144000 * 7 / 2);
  const MediaReport report = AnalyseBytes(file);
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "FrameCount"), "3");
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Duration"), "140");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Duration"), "140");
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Duration"), "140");
}

TEST(DvPacks, ReadTheAspectRatioAndTheAudioModes) {
  const struct {
    const char* name;
    std::size_t at;
    std::uint8_t value;
    const char* aspect;
    std::size_t audioStreams;
    const char* rate;
    const char* bits;
  } cases[] = {
      // Display mode 7, full 16:9, counts in consumer DV (application ID 0).
      {"16:9 full", kVideoControlPack + 2, 0xCF, "1.778", 1, "48000", "16"},
      {"14:9 letterbox", kVideoControlPack + 2, 0xC9, "1.333", 1, "48000", "16"},
      // 32 kHz 12-bit: two stereo pairs in the place of one (as the peer cameras record it).
      {"32 kHz 12-bit", kAudioSourcePack + 4, 0xD1, "1.333", 2, "32000", "12"},
      {"44.1 kHz", kAudioSourcePack + 4, 0x88, "1.333", 1, "44100", "16"},
      // A reserved frequency or an unknown pack: no audio stream.
      {"reserved frequency", kAudioSourcePack + 4, 0xB8, "1.333", 0, "", ""},
      {"no audio source pack", kAudioSourcePack, 0xFF, "1.333", 0, "", ""},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> file = FixtureBytes("dv/pal-4x3.dv");
    file.at(c.at) = c.value;
    const MediaReport report = AnalyseBytes(file);
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "DisplayAspectRatio"), c.aspect) << c.name;
    EXPECT_EQ(report.Count(Kind::Audio), c.audioStreams) << c.name;
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "SamplingRate"), c.rate) << c.name;
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "BitDepth"), c.bits) << c.name;
  }
}

TEST(DvDamage, ACutSequenceKeepsThePacksBeforeTheCut) {
  std::vector<std::uint8_t> file = FixtureBytes("dv/pal-4x3.dv");
  // Cut after the VAUX blocks, before the audio source pack: the video alone.
  file.resize(1000);
  const MediaReport report = AnalyseBytes(file);
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Format"), "DV");
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Width"), "720");
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "FrameCount"), "");
  EXPECT_EQ(report.Count(Kind::Audio), 0u);
}

TEST(DvDamage, BlocksOutOfPlaceAreNotRead) {
  std::vector<std::uint8_t> file = FixtureBytes("dv/pal-4x3.dv");
  // The audio block's number changed: its pack is not the sequence's audio source.
  file.at((6 + 3 * 16) * 80 + 2) = 7;
  EXPECT_EQ(AnalyseBytes(file).Count(Kind::Audio), 0u);
}

TEST(DvRecognition, NeedsTheBlocksOfASequenceInPlace) {
  const std::vector<std::uint8_t> file = FixtureBytes("dv/pal-4x3.dv");
  EXPECT_EQ(FieldOf(AnalyseBytes(file), Kind::General, 0, "Format"), "DV");
  for (const std::size_t at :
       {std::size_t{1}, std::size_t{80}, std::size_t{3 * 80 + 2}, std::size_t{7 * 80}}) {
    std::vector<std::uint8_t> changed = file;
    changed.at(at) ^= 0x20;
    EXPECT_NE(FieldOf(AnalyseBytes(changed), Kind::General, 0, "Format"), "DV") << at;
  }
  const std::vector<std::uint8_t> head(file.begin(), file.begin() + 8 * 80 - 1);
  EXPECT_NE(FieldOf(AnalyseBytes(head), Kind::General, 0, "Format"), "DV");
}

}  // namespace
}  // namespace vxa::test
