// RIFF AVI: golden tables of every stream of every fixture (the ffmpeg-made files cross-checked
// with ffprobe -show_format -show_streams; the forged ones follow from forge-containers.py), and
// the bounded reading of a file whose tags lie behind a large movi list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContainerGolden.h"
#include "core/Source.h"
#include "formats/Analyser.h"

namespace vxa::test {
namespace {

const FieldMap kMpeg4Tags = {
    {"Format", "AVI"},
    {"Duration", "2040"},
    {"Title", "AVI Test"},
    {"Performer", "The Testers"},
    {"Album", "Fixtures Vol. 2"},
    {"RecordedDate", "2022"},
    {"Comment", "Made for tests"},
    {"Genre", "Test"},
};
const FieldMap kXvidVideo = {
    {"ID", "0"},
    {"Format", "MPEG-4 Visual"},
    {"CodecID", "XVID"},
    {"FormatProfile", "Simple@L1"},
    {"BitDepth", "8"},
    {"ScanType", "Progressive"},
    {"ChromaSubsampling", "4:2:0"},
    {"Width", "160"},
    {"Height", "120"},
    {"DisplayAspectRatio", "1.333"},
    {"FrameRate", "25.000"},
    {"FrameCount", "51"},
    {"Duration", "2040"},
};
const FieldMap kMp3Audio = {
    {"ID", "1"},          {"Format", "MPEG Audio"}, {"FormatProfile", "Layer 3"},
    {"CodecID", "55"},    {"Channels", "2"},        {"SamplingRate", "44100"},
    {"BitRate", "64000"}, {"Duration", "2038"},     {"Title", "Stereo MP3"},
};
const FieldMap kMjpegVideo = {
    {"ID", "0"},
    {"Format", "MJPEG"},
    {"CodecID", "MJPG"},
    {"Width", "64"},
    {"Height", "48"},
    // ffprobe: yuvj444p, bt470bg, pc; JFIF's YCbCr.
    {"ChromaSubsampling", "4:4:4"},
    {"BitDepth", "8"},
    {"MatrixCoefficients", "BT.601"},
    {"ColorRange", "Full"},
    {"DisplayAspectRatio", "1.778"},
    {"FrameRate", "10.000"},
    {"FrameCount", "10"},
    {"Duration", "1000"},
};
const FieldMap kPcm16Audio = {
    {"BitRateMode", "Constant"}, {"ID", "1"},
    {"Format", "PCM"},           {"CodecID", "1"},
    {"Channels", "1"},           {"SamplingRate", "8000"},
    {"BitDepth", "16"},          {"BitRate", "128000"},
    {"Duration", "1000"},
};
// Float samples in an extensible header: the stored tag, and the format of its sub-format.
const FieldMap kFloatAudio = {
    {"BitRateMode", "Constant"}, {"ID", "2"},         {"Format", "PCM"},
    {"FormatProfile", "Float"},  {"CodecID", "FFFE"}, {"Channels", "2"},
    {"SamplingRate", "22050"},   {"BitDepth", "32"},  {"BitRate", "1411200"},
    {"Duration", "1000"},
};

const std::vector<GoldenFile>& Files() {
  static const std::vector<GoldenFile> files = {
      {"avi/mpeg4-mp3.avi",
       {{Kind::General, With(kMpeg4Tags, {{"OverallBitRate", "165937"}})},
        {Kind::Video, kXvidVideo},
        {Kind::Audio, kMp3Audio}}},
      {"avi/mjpeg-pcm.avi",
       {{Kind::General, {{"Format", "AVI"}, {"Duration", "1000"}, {"OverallBitRate", "1760992"}}},
        {Kind::Video, kMjpegVideo},
        {Kind::Audio, kPcm16Audio},
        {Kind::Audio, kFloatAudio}}},
      {"avi/h264-aac-ac3.avi",
       {{Kind::General, {{"Format", "AVI"}, {"Duration", "1083"}, {"OverallBitRate", "234090"}}},
        {Kind::Video,
         {{"ID", "0"},
          {"Format", "AVC"},
          {"CodecID", "H264"},
          {"FormatProfile", "High 4:4:4 Predictive@L1"},
          {"BitDepth", "8"},
          {"ScanType", "Progressive"},
          {"ChromaSubsampling", "4:4:4"},
          {"Width", "80"},
          {"Height", "60"},
          {"DisplayAspectRatio", "1.333"},
          {"FrameRate", "12.000"},
          {"FrameCount", "13"},
          {"Duration", "1083"}}},
        {Kind::Audio,
         {{"BitRateMode", "Variable"},
          {"ID", "1"},
          {"Format", "AAC"},
          {"CodecID", "FF"},
          {"FormatProfile", "LC"},
          {"Channels", "1"},
          {"ChannelLayout", "FC"},
          {"SamplingRate", "48000"},
          {"BitRate", "32000"},
          {"Duration", "1024"}}},
        {Kind::Audio,
         {{"ID", "2"},
          {"Format", "AC-3"},
          {"CodecID", "2000"},
          {"Channels", "1"},
          {"ChannelLayout", "FC"},
          {"SamplingRate", "44100"},
          {"BitRate", "64000"},
          {"Duration", "1045"}}}}},
      // OpenDML's extended header counts frames of RIFF parts after the first.
      {"avi/opendml.avi",
       {{Kind::General,
         With(kMpeg4Tags,
              {{"FormatProfile", "OpenDML"}, {"Duration", "3002040"}, {"OverallBitRate", "113"}})},
        {Kind::Video, With(kXvidVideo, {{"FrameCount", "75051"}, {"Duration", "3002040"}})},
        {Kind::Audio, kMp3Audio}}},
      // INFO behind movi and idx1, with the writer's name and a track number added.
      {"avi/info-after-movi.avi",
       {{Kind::General, With(kMpeg4Tags, {{"Encoder", "Forged Writer"},
                                          {"WritingApplication", "Forged Writer"},
                                          {"Track", "3"},
                                          {"OverallBitRate", "166063"}})},
        {Kind::Video, kXvidVideo},
        {Kind::Audio, kMp3Audio}}},
      // Cut inside the audio stream header: the stream is known to exist, nothing more.
      // The media data is cut off too: nothing of the codec's own headers.
      {"avi/cut-in-strl.avi",
       {{Kind::General, {{"Format", "AVI"}, {"Duration", "2040"}, {"OverallBitRate", "17482"}}},
        {Kind::Video, With(kXvidVideo, {{"FormatProfile", ""},
                                        {"BitDepth", ""},
                                        {"ScanType", ""},
                                        {"ChromaSubsampling", ""}})},
        {Kind::Audio, {{"ID", "1"}}}}},
      // RIFF, video format and movi sizes far beyond the file: the format chunk swallows the
      // video properties (the 16:9 display ratio), the rest reads as before.
      {"avi/sizes-too-large.avi",
       {{Kind::General, {{"Format", "AVI"}, {"Duration", "1000"}, {"OverallBitRate", "1760992"}}},
        {Kind::Video, With(kMjpegVideo, {{"DisplayAspectRatio", "1.333"}})},
        {Kind::Audio, kPcm16Audio},
        {Kind::Audio, kFloatAudio}}},
      // Zero scales, rates and time per frame, and an all-ones frame count: no rate, no time.
      {"avi/zero-rates.avi",
       {{Kind::General, With(kMpeg4Tags, {{"Duration", ""}})},
        {Kind::Video, With(kXvidVideo, {{"FrameRate", ""}, {"Duration", ""}})},
        {Kind::Audio, With(kMp3Audio, {{"Duration", ""}})}}},
      // Unknown IDs over the main header and the first stream list: both skipped by size.
      {"avi/garbage-chunks.avi",
       {{Kind::General, With(kMpeg4Tags, {{"Duration", "2038"}, {"OverallBitRate", "166100"}})},
        {Kind::Audio, With(kMp3Audio, {{"ID", "0"}})}}},
  };
  return files;
}

class AviFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(AviFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Avi, AviFixture, testing::ValuesIn(Files()), GoldenName);

void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> Chunk(std::string_view id, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> bytes(id.begin(), id.end());
  Put32(bytes, static_cast<std::uint32_t>(data.size()));
  bytes.insert(bytes.end(), data.begin(), data.end());
  if (data.size() % 2 != 0) bytes.push_back(0);
  return bytes;
}

std::vector<std::uint8_t> List(std::string_view type, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  return Chunk("LIST", body);
}

TEST(AviReading, StepsOverTheMediaDataToTheTagsBehindIt) {
  const std::vector<std::uint8_t> movi = List("movi", std::vector<std::uint8_t>(8u << 20, 0x5A));
  const std::vector<std::uint8_t> title = {'F', 'a', 'r', 0};
  std::vector<std::uint8_t> body = {'A', 'V', 'I', ' '};
  for (const auto& part : {List("hdrl", {}), movi, List("INFO", Chunk("INAM", title))})
    body.insert(body.end(), part.begin(), part.end());
  const std::vector<std::uint8_t> file = Chunk("RIFF", body);

  MemorySource source(file);
  const MediaReport report = AnalyseSource(source);
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Format"), "AVI");
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Title"), "Far");
  EXPECT_LT(source.BytesRead(), kHeadSize + 4096);
}

}  // namespace
}  // namespace vxa::test
