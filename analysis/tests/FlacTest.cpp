// Native FLAC files: golden tables of every fixture from make-audio.sh (expected values
// cross-checked with ffprobe -show_format -show_streams and soxi), damaged copies with their
// partial outcome, the packed STREAMINFO fields at their widths, and the metadata walk beyond the
// first 64 KiB.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ContainerGolden.h"
#include "formats/flac/FlacMetadata.h"

namespace vxa::test {
namespace {

const FieldMap kTags = {
    {"Format", "FLAC"},
    {"Title", "Café Ünïcødé"},
    {"Performer", "Flac Artist"},
    {"Album", "Flac Album"},
    {"Track", "2"},
    {"RecordedDate", "2022"},
    {"Genre", "Jazz"},
    {"Comment", "Flac comment"},
    {"Encoder", "Lavf59.27.100"},
    {"Duration", "1000"},
};

// 16-bit mono at 8 kHz for a second; the bit rate is that of the frames after the metadata.
const FieldMap kMono8k = {
    {"Format", "FLAC"},       {"Channels", "1"},    {"ChannelLayout", "FC"}, {"BitDepth", "16"},
    {"SamplingRate", "8000"}, {"Duration", "1000"}, {"BitRate", "30720"},
};

std::vector<GoldenFile> Files() {
  return {
      {"audio/tags.flac",
       {{Kind::General, With(kTags, {{"OverallBitRate", "98152"}})}, {Kind::Audio, kMono8k}}},
      // libFLAC's vendor string stands in for the encoder.
      {"audio/sox-24bit-stereo.flac",
       {{Kind::General,
         {{"Format", "FLAC"},
          {"Encoder", "reference libFLAC 1.4.2 20221022"},
          {"Comment", "Processed by SoX"},
          {"Duration", "200"},
          {"OverallBitRate", "371800"}}},
        {Kind::Audio,
         {{"Format", "FLAC"},
          {"Channels", "2"},
          {"ChannelLayout", "FL FR"},
          {"BitDepth", "24"},
          {"SamplingRate", "48000"},
          {"Duration", "200"},
          {"BitRate", "367240"}}}}},
      // 5.1 with its surround pair behind: the channel mask comment names the speakers that
      // FLAC's order for six channels (surround at the sides) would not (ffprobe: 5.1).
      {"audio/surround-back-5.1.flac",
       {{Kind::General,
         {{"Format", "FLAC"},
          {"Encoder", "Lavf59.27.100"},
          {"Duration", "50"},
          {"OverallBitRate", "207680"}}},
        {Kind::Audio,
         {{"Format", "FLAC"},
          {"Channels", "6"},
          {"ChannelLayout", "FL FR FC LFE BL BR"},
          {"BitDepth", "16"},
          {"SamplingRate", "8000"},
          {"Duration", "50"},
          {"BitRate", "186240"}}}}},
      // A 70 KB picture before the comments: the walk reads block headers past the first 64 KiB.
      {"audio/picture-first.flac",
       {{Kind::General, With(kTags, {{"OverallBitRate", "592944"}})}, {Kind::Audio, kMono8k}}},
      // An ID3v2 tag in front: still FLAC; the comments win, the tag fills in the rest.
      {"audio/id3-prefixed.flac",
       {{Kind::General, With(kTags, {{"Copyright", "Id3 Copyright"}, {"OverallBitRate", "98624"}})},
        {Kind::Audio, kMono8k}}},

      // Cut inside STREAMINFO: the signature tells the format, nothing more.
      {"audio/bad-cut-in-streaminfo.flac",
       {{Kind::General, {{"Format", "FLAC"}}}, {Kind::Audio, {{"Format", "FLAC"}}}}},
      // A zero sampling rate: no rate, duration or bit rate.
      {"audio/bad-zero-rate.flac",
       {{Kind::General, With(kTags, {{"Duration", ""}})},
        {Kind::Audio, With(kMono8k, {{"SamplingRate", ""}, {"Duration", ""}, {"BitRate", ""}})}}},
      // Four billion comments claimed: those that are there.
      {"audio/bad-comment-count.flac",
       {{Kind::General, With(kTags, {{"OverallBitRate", "98152"}})}, {Kind::Audio, kMono8k}}},
  };
}

class FlacFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(FlacFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Flac, FlacFixture, testing::ValuesIn(Files()), GoldenName);

// 34 bytes of STREAMINFO with the packed fields given, the rest zero.
std::vector<std::uint8_t> StreamInfo(std::uint32_t rate, unsigned channels, unsigned bits,
                                     std::uint64_t samples) {
  std::vector<std::uint8_t> bytes(kFlacStreamInfoSize, 0);
  const std::uint64_t packed = std::uint64_t{rate} << 44 | std::uint64_t{channels - 1} << 41 |
                               std::uint64_t{bits - 1} << 36 | samples;
  for (int i = 0; i < 8; ++i) bytes[10 + i] = static_cast<std::uint8_t>(packed >> (56 - 8 * i));
  return bytes;
}

struct StreamInfoCase {
  const char* what;
  std::uint32_t rate;
  unsigned channels;
  unsigned bits;
  std::uint64_t samples;
};

TEST(FlacStreamInfo, PackedFieldsAtTheirWidths) {
  const std::vector<StreamInfoCase> cases = {
      {"common", 44100, 2, 16, 441000},
      {"largest of each", (1u << 20) - 1, 8, 32, (std::uint64_t{1} << 36) - 1},
      {"smallest of each", 1, 1, 1, 1},
      {"unknown length", 96000, 6, 24, 0},
  };
  for (const StreamInfoCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto info = ParseFlacStreamInfo(StreamInfo(c.rate, c.channels, c.bits, c.samples));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->samplingRate, c.rate);
    EXPECT_EQ(info->channels, c.channels);
    EXPECT_EQ(info->bitsPerSample, c.bits);
    EXPECT_EQ(info->totalSamples, c.samples);
  }
  std::vector<std::uint8_t> cut = StreamInfo(44100, 2, 16, 1);
  cut.pop_back();
  EXPECT_FALSE(ParseFlacStreamInfo(cut).has_value());
}

TEST(FlacStreamInfo, DurationNeedsRateAndLength) {
  AudioFields audio;
  EXPECT_DOUBLE_EQ(
      ReportFlacStreamInfo(*ParseFlacStreamInfo(StreamInfo(44100, 2, 16, 441000)), audio), 10.0);
  EXPECT_EQ(*audio.Find("Duration"), "10000");
  AudioFields unknown;
  EXPECT_EQ(ReportFlacStreamInfo(*ParseFlacStreamInfo(StreamInfo(44100, 2, 16, 0)), unknown), 0.0);
  EXPECT_FALSE(unknown.Has("Duration"));
  EXPECT_EQ(*unknown.Find("SamplingRate"), "44100");
}

}  // namespace
}  // namespace vxa::test
