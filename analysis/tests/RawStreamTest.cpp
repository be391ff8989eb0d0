// Raw elementary stream files: golden tables of every fixture, cross-checked with ffprobe
// -show_streams -show_format (width, height, profile, level, chroma, bit depth, channels, sampling
// rate, duration). Where the two differ by design it is said at the case. Then what recognition
// rests on: the syntax, whatever the name, and never a file that only starts like a stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ContainerGolden.h"
#include "core/Source.h"
#include "formats/Analyser.h"
#include "formats/FormatParser.h"

namespace vxa::test {
namespace {

const FieldMap kAc3Stereo = {{"Format", "AC-3"},         {"Channels", "2"},
                             {"ChannelLayout", "FL FR"}, {"SamplingRate", "48000"},
                             {"BitRate", "96000"},       {"BitRateMode", "Constant"},
                             {"Duration", "512"}};
const FieldMap kAacMono = {
    {"Format", "AAC"},    {"FormatProfile", "LC"},     {"MuxingMode", "ADTS"},
    {"Channels", "1"},    {"ChannelLayout", "FC"},     {"SamplingRate", "22050"},
    {"BitRate", "26500"}, {"BitRateMode", "Variable"}, {"Duration", "557"}};
const FieldMap kDtsStereo = {{"Format", "DTS"},          {"Channels", "2"},
                             {"ChannelLayout", "FL FR"}, {"SamplingRate", "48000"},
                             {"BitRate", "768000"},      {"BitRateMode", "Constant"},
                             {"Duration", "309"}};
const FieldMap kDtsCd =
    With(kDtsStereo, {{"SamplingRate", "44100"}, {"BitRate", "1280000"}, {"Duration", "70"}});
// The frame rate and the pixels' shape from the VUI (ffprobe: 25/1, 4:3).
const FieldMap kAvc64x48 = {{"Format", "AVC"},
                            {"FormatProfile", "Constrained Baseline@L1"},
                            {"Width", "64"},
                            {"Height", "48"},
                            {"DisplayAspectRatio", "1.333"},
                            {"FrameRate", "25.000"},
                            {"ChromaSubsampling", "4:2:0"},
                            {"BitDepth", "8"},
                            {"ScanType", "Progressive"}};

// MPEG-2 video at 4:2:2 (ffprobe: profile 4:2:2, level 5 (Main), 30000/1001). Its header states
// no bit rate (all ones, ffprobe: N/A).
const FieldMap kMpeg2Video422 = {{"Format", "MPEG Video"},
                                 {"FormatProfile", "4:2:2@Main"},
                                 {"Width", "64"},
                                 {"Height", "48"},
                                 {"DisplayAspectRatio", "1.333"},
                                 {"FrameRate", "29.970"},
                                 {"ChromaSubsampling", "4:2:2"},
                                 {"BitDepth", "8"},
                                 {"ScanType", "Progressive"}};
const FieldMap kMpeg2General = {{"Format", "MPEG Video"}, {"FormatVersion", "Version 2"}};

const std::vector<GoldenFile>& Files() {
  static const std::vector<GoldenFile> files = {
      // ADTS is variable-rate: every frame is counted (ffprobe: 534.108 ms from its bit rate
      // estimate, 23 frames of 1024 samples are 534.059 ms).
      {"elementary/aac-lc.aac",
       {{Kind::General, {{"Format", "ADTS"}, {"Duration", "534"}, {"OverallBitRate", "31667"}}},
        {Kind::Audio, With(kAacMono, {{"Channels", "2"},
                                      {"ChannelLayout", "FL FR"},
                                      {"SamplingRate", "44100"},
                                      {"BitRate", "31667"},
                                      {"Duration", "534"}})}}},
      {"elementary/aac-mono.aac",
       {{Kind::General, {{"Format", "ADTS"}, {"Duration", "557"}, {"OverallBitRate", "26500"}}},
        {Kind::Audio, kAacMono}}},
      // Behind an ID3v2 tag: still ADTS, with the tag's title.
      {"elementary/id3-adts.aac",
       {{Kind::General,
         {{"Format", "ADTS"},
          {"Duration", "557"},
          {"Title", "Radio Hour"},
          {"OverallBitRate", "27175"}}},
        {Kind::Audio, kAacMono}}},
      {"elementary/stereo.ac3",
       {{Kind::General, {{"Format", "AC-3"}, {"Duration", "512"}, {"OverallBitRate", "96000"}}},
        {Kind::Audio, kAc3Stereo}}},
      {"elementary/surround.ac3",
       {{Kind::General, {{"Format", "AC-3"}, {"Duration", "416"}, {"OverallBitRate", "384000"}}},
        {Kind::Audio, With(kAc3Stereo, {{"Channels", "6"},
                                        {"ChannelLayout", "FL FR FC LFE SL SR"},
                                        {"BitRate", "384000"},
                                        {"Duration", "416"}})}}},
      {"elementary/stereo.eac3",
       {{Kind::General, {{"Format", "E-AC-3"}, {"Duration", "512"}, {"OverallBitRate", "96000"}}},
        {Kind::Audio, With(kAc3Stereo, {{"Format", "E-AC-3"}})}}},
      {"elementary/stereo.dts",
       {{Kind::General, {{"Format", "DTS"}, {"Duration", "309"}, {"OverallBitRate", "768000"}}},
        {Kind::Audio, kDtsStereo}}},
      // The same stream in 16-bit little-endian words.
      {"elementary/stereo-16le.dts",
       {{Kind::General, {{"Format", "DTS"}, {"Duration", "309"}, {"OverallBitRate", "768000"}}},
        {Kind::Audio, kDtsStereo}}},
      // A DTS audio CD's stream, 14 bits in each 16-bit word, either byte order: six frames of 512
      // samples are 69.7 ms (ffprobe: 76.8 ms, the bytes at the header's rate, as if each word
      // carried 16 bits).
      {"elementary/cd-14be.dts",
       {{Kind::General, {{"Format", "DTS"}, {"Duration", "70"}, {"OverallBitRate", "1411200"}}},
        {Kind::Audio, kDtsCd}}},
      {"elementary/cd-14le.dts",
       {{Kind::General, {{"Format", "DTS"}, {"Duration", "70"}, {"OverallBitRate", "1411200"}}},
        {Kind::Audio, kDtsCd}}},
      // Cut in its sixth frame: a constant rate gives the time of the bytes there are.
      {"elementary/bad-cut.ac3",
       {{Kind::General, {{"Format", "AC-3"}, {"Duration", "168"}, {"OverallBitRate", "96000"}}},
        {Kind::Audio, With(kAc3Stereo, {{"Duration", "168"}})}}},
      // One well-formed frame, then a broken sync word: too little to take the file for a
      // stream (ffprobe resynchronises and reads on).
      {"elementary/bad-one-frame.ac3", {{Kind::General, {}}}},
      // Video streams have no duration that their structure gives without reading every frame.
      {"elementary/avc.h264", {{Kind::General, {{"Format", "AVC"}}}, {Kind::Video, kAvc64x48}}},
      {"elementary/leading-zeros.h264",
       {{Kind::General, {{"Format", "AVC"}}}, {Kind::Video, kAvc64x48}}},
      // DVD video: interlaced (ffprobe: field order tt), 16:9, Main@Main; the header's rate is the
      // peak of a variable rate (ffprobe reports none for MPEG-2).
      {"elementary/mpeg2-dvd.m2v",
       {{Kind::General, kMpeg2General},
        {Kind::Video, With(kMpeg2Video422, {{"FormatProfile", "Main@Main"},
                                            {"Width", "720"},
                                            {"Height", "576"},
                                            {"DisplayAspectRatio", "1.778"},
                                            {"FrameRate", "25.000"},
                                            {"ChromaSubsampling", "4:2:0"},
                                            {"BitRate", "9800000"},
                                            {"ScanType", "Interlaced"}})}}},
      {"elementary/mpeg2-422.m2v", {{Kind::General, kMpeg2General}, {Kind::Video, kMpeg2Video422}}},
      {"elementary/leading-zeros.m2v",
       {{Kind::General, kMpeg2General}, {Kind::Video, kMpeg2Video422}}},
      // MPEG-1 at a constant 1150 kbit/s, CCIR 601 625-line pixels (ffprobe: SAR 178:163, DAR
      // 1958:1467, 1.335).
      {"elementary/mpeg1-vcd.m1v",
       {{Kind::General, {{"Format", "MPEG Video"}, {"FormatVersion", "Version 1"}}},
        {Kind::Video, With(kMpeg2Video422, {{"FormatProfile", ""},
                                            {"Width", "352"},
                                            {"Height", "288"},
                                            {"DisplayAspectRatio", "1.335"},
                                            {"FrameRate", "25.000"},
                                            {"ChromaSubsampling", "4:2:0"},
                                            {"BitRate", "1150000"}})}}},
      // ffprobe: Main, level 30 (general_level_idc, 30 times the level), tv range.
      {"elementary/hevc.hevc",
       {{Kind::General, {{"Format", "HEVC"}}},
        {Kind::Video,
         {{"Format", "HEVC"},
          {"FormatProfile", "Main@L1@Main"},
          {"Width", "64"},
          {"Height", "48"},
          {"DisplayAspectRatio", "1.333"},
          {"FrameRate", "25.000"},
          {"ScanType", "Progressive"},
          {"ChromaSubsampling", "4:2:0"},
          {"BitDepth", "8"},
          {"ColorRange", "Limited"}}}}},
  };
  return files;
}

class RawStreamFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(RawStreamFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(RawStream, RawStreamFixture, testing::ValuesIn(Files()), GoldenName);

// The parser that takes a file is chosen by its bytes: an AC-3 stream renamed .aac is AC-3, and
// each stream's own fixture is taken by the raw stream parser, not by MPEG audio or a container.
TEST(RawStream, IsRecognisedByItsSyntaxNotItsName) {
  for (const char* fixture :
       {"elementary/stereo.ac3", "elementary/aac-lc.aac", "elementary/id3-adts.aac",
        "elementary/stereo.dts", "elementary/stereo.eac3", "elementary/hevc.hevc"}) {
    const std::string bytes = ReadFixture(fixture);
    ASSERT_FALSE(bytes.empty()) << fixture;
    const Bytes data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const FormatParser* parser = RecogniseFormat(data.first(std::min(data.size(), kHeadSize)));
    ASSERT_NE(parser, nullptr) << fixture;
    EXPECT_EQ(parser->name, "Elementary Stream") << fixture;
  }
}

// Files that only start like a stream are never taken: the first frame of each audio fixture
// followed by noise, and MPEG video whose sequence header has a forbidden aspect ratio or frame
// rate code, or lacks its marker bit. Nor is any fixture of another format, MP3 behind ID3v2
// tags and MPEG program streams included.
TEST(RawStream, TakesNoOtherFile) {
  std::vector<std::uint8_t> noise(32u << 10);
  std::uint32_t state = 12345;
  for (std::uint8_t& b : noise)
    b = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 16);
  for (const char* fixture :
       {"elementary/stereo.ac3", "elementary/aac-lc.aac", "elementary/stereo.dts",
        "elementary/stereo.eac3", "elementary/stereo-16le.dts", "elementary/cd-14be.dts",
        "elementary/cd-14le.dts"}) {
    const std::string bytes = ReadFixture(fixture);
    ASSERT_GT(bytes.size(), 200u) << fixture;
    std::vector<std::uint8_t> file(bytes.begin(), bytes.begin() + 200);  // within the first frame
    file.insert(file.end(), noise.begin(), noise.end());
    EXPECT_EQ(RecogniseFormat(file), nullptr) << fixture;
  }
  const std::string video = ReadFixture("elementary/mpeg2-dvd.m2v");
  ASSERT_GT(video.size(), 12u);
  // Bytes 7 to 10 of the header: aspect ratio and frame rate codes, 18 bits of bit rate, marker.
  for (const auto& [at, mask] : {std::pair<std::size_t, int>{7, 0x0F}, {7, 0xF0}, {10, 0x20}}) {
    std::string broken = video;
    broken[at] = static_cast<char>(broken[at] & ~mask);
    const Bytes bytes(reinterpret_cast<const std::uint8_t*>(broken.data()), broken.size());
    EXPECT_EQ(RecogniseFormat(bytes), nullptr) << at << " " << mask;
  }
  std::size_t others = 0;
  const std::filesystem::path root = FixtureFolder();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string relative = entry.path().lexically_relative(root).generic_string();
    if (!entry.is_regular_file() || relative.rfind("elementary/", 0) == 0) continue;
    const std::string bytes = ReadFixture(relative);
    const Bytes head(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                     std::min(bytes.size(), kHeadSize));
    const FormatParser* parser = RecogniseFormat(head);
    EXPECT_TRUE(parser == nullptr || parser->name != "Elementary Stream") << relative;
    ++others;
  }
  EXPECT_GT(others, 100u);
}

// An ID3v2 tag with cover art larger than the head: `pictureBytes` of picture and a title.
std::string Id3v2WithPicture(std::size_t pictureBytes) {
  const auto frame = [](const std::string& id, const std::string& body) {
    const auto size = static_cast<std::uint32_t>(body.size());
    return id +
           std::string{static_cast<char>(size >> 24),
                       static_cast<char>(size >> 16),
                       static_cast<char>(size >> 8),
                       static_cast<char>(size),
                       0,
                       0} +
           body;
  };
  std::string picture(pictureBytes, '\0');
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 7);
  const std::string body = frame("TIT2", std::string(1, '\0') + "Cover Story") +
                           frame("APIC", std::string("\0image/jpeg\0\x03\0", 14) + picture);
  const auto size = static_cast<std::uint32_t>(body.size());
  return std::string("ID3\x03\0\0", 6) +
         std::string{static_cast<char>(size >> 21 & 0x7F), static_cast<char>(size >> 14 & 0x7F),
                     static_cast<char>(size >> 7 & 0x7F), static_cast<char>(size & 0x7F)} +
         body;
}

// Behind a 200 KiB tag with a picture (podcasts with cover art), a stream is reported as it is
// without the tag, with the tag's title (ffprobe agrees: ADTS, LC, 22050 Hz, mono, 557 ms; AC-3,
// 48000 Hz, stereo, 96 kbit/s, 512 ms). MP3 behind the same tag stays MPEG audio's, FLAC
// FLAC's.
TEST(RawStream, FindsTheStreamBehindATagLargerThanTheHead) {
  const std::string tag = Id3v2WithPicture(200u << 10);
  ASSERT_GT(tag.size(), kHeadSize);
  for (const char* fixture : {"elementary/aac-mono.aac", "elementary/stereo.ac3"}) {
    const std::string stream = ReadFixture(fixture);
    ASSERT_FALSE(stream.empty()) << fixture;
    const std::string file = tag + stream;
    MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    const FormatParser* parser = RecogniseFormat(source);
    ASSERT_NE(parser, nullptr) << fixture;
    EXPECT_EQ(parser->name, "Elementary Stream") << fixture;
    const MediaReport tagged = AnalyseSource(source);
    const MediaReport plain = AnalyseFixture(fixture);
    EXPECT_EQ(FieldOf(tagged, Kind::General, 0, "Title"), "Cover Story") << fixture;
    for (const char* name : {"Format", "Duration"})
      EXPECT_EQ(FieldOf(tagged, Kind::General, 0, name), FieldOf(plain, Kind::General, 0, name))
          << fixture << " " << name;
    ASSERT_EQ(tagged.Count(Kind::Audio), 1u) << fixture;
    SCOPED_TRACE(fixture);
    ExpectSameStream(tagged, plain, Kind::Audio);
  }
  const std::string mp3 = tag + ReadFixture("audio/cbr-noxing.mp3");
  MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(mp3.data()), mp3.size()));
  const FormatParser* parser = RecogniseFormat(source);
  ASSERT_NE(parser, nullptr);
  EXPECT_EQ(parser->name, "MPEG Audio");

  // MP3 whose frames begin just short of the end of the head, behind a smaller tag: its frames
  // are sampled past the head, and read as without the tag.
  const std::string nearEnd = Id3v2WithPicture(62u << 10) + ReadFixture("audio/cbr-noxing.mp3");
  MemorySource nearSource(
      Bytes(reinterpret_cast<const std::uint8_t*>(nearEnd.data()), nearEnd.size()));
  const MediaReport nearReport = AnalyseSource(nearSource);
  const MediaReport plainMp3 = AnalyseFixture("audio/cbr-noxing.mp3");
  ASSERT_EQ(nearReport.Count(Kind::Audio), 1u);
  for (const char* name : {"Format", "BitRate", "BitRateMode", "SamplingRate", "Duration"}) {
    ASSERT_FALSE(FieldOf(plainMp3, Kind::Audio, 0, name).empty()) << name;
    EXPECT_EQ(FieldOf(nearReport, Kind::Audio, 0, name), FieldOf(plainMp3, Kind::Audio, 0, name))
        << name;
  }

  // FLAC behind the same tag is FLAC, its stream read as without the tag.
  const std::string flac = tag + ReadFixture("audio/tags.flac");
  MemorySource flacSource(Bytes(reinterpret_cast<const std::uint8_t*>(flac.data()), flac.size()));
  const FormatParser* flacParser = RecogniseFormat(flacSource);
  ASSERT_NE(flacParser, nullptr);
  EXPECT_EQ(flacParser->name, "FLAC");
  const MediaReport tagged = AnalyseSource(flacSource);
  const MediaReport plain = AnalyseFixture("audio/tags.flac");
  EXPECT_EQ(FieldOf(tagged, Kind::General, 0, "Duration"),
            FieldOf(plain, Kind::General, 0, "Duration"));
  ASSERT_EQ(tagged.Count(Kind::Audio), 1u);
  ExpectSameStream(tagged, plain, Kind::Audio);
  EXPECT_FALSE(FieldOf(tagged, Kind::Audio, 0, "SamplingRate").empty());
}

// A long constant-rate stream is walked for its first frames only, and its duration carried to
// the end; the bytes read stay far below the file's size.
TEST(RawStream, ReadsALongConstantRateStreamOnlyAtItsStart) {
  const std::string frames = ReadFixture("elementary/stereo.ac3");  // 16 frames of 384 bytes
  std::vector<std::uint8_t> file;
  constexpr std::size_t kCopies = 8192;  // 48 MiB, 4 h 39 min 37 s
  file.reserve(frames.size() * kCopies);
  for (std::size_t i = 0; i < kCopies; ++i) file.insert(file.end(), frames.begin(), frames.end());
  MemorySource source(file);
  const MediaReport report = AnalyseSource(source);
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Format"), "AC-3");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Duration"), std::to_string(kCopies * 512));
  // The head, and the walk of 4 MiB and the block it reads ahead.
  EXPECT_LE(source.BytesRead(), (64u << 10) + (4u << 20) + (128u << 10));
}

}  // namespace
}  // namespace vxa::test
