// Flash Video: golden tables of every stream of every fixture, cross-checked with ffprobe
// -show_format -show_streams (the metadata's data rates are kilobits of 1024 bits, as ffmpeg
// writes them).
#include <gtest/gtest.h>

#include <vector>

#include "ContainerGolden.h"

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
const FieldMap kAac = {{"Format", "AAC"}, {"CodecID", "10"},       {"FormatProfile", "LC"},
                       {"Channels", "1"}, {"ChannelLayout", "FC"}, {"SamplingRate", "44100"}};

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
          {"FrameRate", "15.000"},
          {"BitRate", "200000"}}},
        {Kind::Audio,
         {{"Format", "MPEG Audio"},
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

}  // namespace
}  // namespace vxa::test
