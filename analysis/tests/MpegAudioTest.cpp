// MPEG audio files: golden tables of every fixture from make-audio.sh (expected values of the
// ffmpeg-made files cross-checked with ffprobe -show_format -show_streams; the hand-made tags
// follow from how the script builds them), damaged copies with their partial outcome, and the
// frame header and VBR headers at the edges of their encodings.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ContainerGolden.h"
#include "codecs/CodecFields.h"
#include "codecs/MpegAudioFrame.h"
#include "core/Source.h"
#include "formats/Analyser.h"
#include "metadata/Id3.h"

namespace vxa::test {
namespace {

using namespace vxa::codec;

FieldMap General(FieldMap changes) { return With({{"Format", "MPEG Audio"}}, changes); }

// MPEG-1 layer III, joint stereo, 64 kbit/s at 48 kHz, 22 frames: the frames that the
// hand-made files put their tags in front of.
FieldMap Layer3(FieldMap changes) {
  return With({{"Format", "MPEG Audio"},
               {"FormatVersion", "Version 1"},
               {"FormatProfile", "Layer 3"},
               {"Channels", "2"},
               {"ChannelLayout", "FL FR"},
               {"ChannelMode", "Joint stereo"},
               {"SamplingRate", "48000"},
               {"BitRate", "64000"},
               {"BitRateMode", "Constant"},
               {"Duration", "528"}},
              changes);
}

// The tags of cbr-id3v23-id3v1.mp3, which its cut copy keeps but for the ID3v1 comment.
const FieldMap kCbrTags = {
    {"Title", "Ünïcødé Song"}, {"Performer", "Mp3 Artist"},  {"Album", "Mp3 Album"}, {"Track", "7"},
    {"RecordedDate", "1999"},  {"Encoder", "Lavf59.27.100"}, {"Genre", "Rock"}};

std::vector<GoldenFile> Files() {
  return {
      // ID3v2.3 with UTF-16 text (ffmpeg's choice for text beyond ASCII), ID3v1 at the end, and
      // an Info header: a constant rate, the duration from its frame count.
      {"audio/cbr-id3v23-id3v1.mp3",
       {{Kind::General, General(With(kCbrTags, {{"Comment", "Mp3 comment"},
                                                {"Duration", "1044"},
                                                {"OverallBitRate", "35916"}}))},
        {Kind::Audio, Layer3({{"Channels", "1"},
                              {"ChannelLayout", "FC"},
                              {"ChannelMode", "Mono"},
                              {"SamplingRate", "32000"},
                              {"BitRate", "32000"},
                              {"Duration", "1044"}})}}},
      // No tag and no VBR header: the duration from the size and the first frame's rate.
      {"audio/cbr-noxing.mp3",
       {{Kind::General, General({{"Duration", "528"}, {"OverallBitRate", "64000"}})},
        {Kind::Audio, Layer3({
                          {"ChannelLayout", "FL FR"},
                      })}}},
      // ID3v2.4 with UTF-8 text, a Xing header with frame and byte counts.
      {"audio/vbr-xing-id3v24.mp3",
       {{Kind::General, General({{"Title", "Vbr Tïtle"},
                                 {"Performer", "Vbr Ärtist"},
                                 {"RecordedDate", "2020-05-06"},
                                 {"Encoder", "Lavf59.27.100"},
                                 {"Duration", "1045"},
                                 {"OverallBitRate", "38695"}})},
        {Kind::Audio, Layer3({{"ChannelLayout", "FL FR"},
                              {"ChannelMode", "Stereo"},
                              {"SamplingRate", "44100"},
                              {"BitRate", "37837"},
                              {"BitRateMode", "Variable"},
                              {"Duration", "1045"}})}}},
      // MPEG-2 at 22.05 kHz with an Info header; without tags, the encoder's name in the Info
      // header's extension stands in.
      {"audio/mpeg2-22k.mp3",
       {{Kind::General,
         General({{"Encoder", "Lavc59.37"}, {"Duration", "1071"}, {"OverallBitRate", "25359"}})},
        {Kind::Audio, Layer3({{"FormatVersion", "Version 2"},
                              {"Channels", "1"},
                              {"ChannelLayout", "FC"},
                              {"ChannelMode", "Mono"},
                              {"SamplingRate", "22050"},
                              {"BitRate", "24000"},
                              {"Duration", "1071"}})}}},
      {"audio/mpeg2-24k-stereo.mp3",
       {{Kind::General, General({{"Duration", "1056"}, {"OverallBitRate", "32000"}})},
        {Kind::Audio, Layer3({{"FormatVersion", "Version 2"},
                              {"ChannelMode", "Stereo"},
                              {"SamplingRate", "24000"},
                              {"BitRate", "32000"},
                              {"Duration", "1056"}})}}},
      {"audio/mpeg25-8k.mp3",
       {{Kind::General, General({{"Duration", "1152"}, {"OverallBitRate", "8000"}})},
        {Kind::Audio, Layer3({{"FormatVersion", "Version 2.5"},
                              {"Channels", "1"},
                              {"ChannelLayout", "FC"},
                              {"ChannelMode", "Mono"},
                              {"SamplingRate", "8000"},
                              {"BitRate", "8000"},
                              {"Duration", "1152"}})}}},
      {"audio/layer2-dual.mp2",
       {{Kind::General, General({{"Duration", "504"}, {"OverallBitRate", "128000"}})},
        {Kind::Audio, Layer3({{"ChannelLayout", "FL FR"},
                              {"FormatProfile", "Layer 2"},
                              {"ChannelMode", "Dual channel"},
                              {"BitRate", "128000"},
                              {"Duration", "504"}})}}},
      // ID3v2.2: three-letter frames, UTF-16 performer, "(17)" genre reference, TEN for the
      // encoder.
      {"audio/id3v22.mp3",
       {{Kind::General, General({{"Title", "Version Two Title"},
                                 {"Performer", "Ärtist Twö"},
                                 {"Album", "Old Album"},
                                 {"Track", "4/12"},
                                 {"RecordedDate", "1998"},
                                 {"Encoder", "Old Encoder"},
                                 {"Comment", "Two comment"},
                                 {"Genre", "Rock"},
                                 {"Duration", "528"},
                                 {"OverallBitRate", "66788"}})},
        {Kind::Audio, Layer3({
                          {"ChannelLayout", "FL FR"},
                      })}}},
      // ID3v2.4 with an extended header and a footer; a UTF-16BE title with its own
      // unsynchronisation; two performers; a numeric genre.
      {"audio/id3v24-ext-footer.mp3",
       {{Kind::General, General({{"Title", "Ünsync ÿ Title"},
                                 {"Performer", "One / Two"},
                                 {"RecordedDate", "2011-02-03"},
                                 {"Encoder", "Hand Encoder"},
                                 {"Genre", "Pop"},
                                 {"Duration", "528"},
                                 {"OverallBitRate", "66136"}})},
        {Kind::Audio, Layer3({
                          {"ChannelLayout", "FL FR"},
                      })}}},
      // ID3v2.3 unsynchronised as a whole, with an extended header: frame sizes count the
      // decoded bytes (ffprobe takes them as stored and cuts the title). The player's described
      // comment gives way to the plain one.
      {"audio/id3v23-unsync.mp3",
       {{Kind::General, General({{"Title", "ÿÿ Whole Unsync"},
                                 {"Comment", "Plain comment"},
                                 {"Genre", "Heavy"},
                                 {"Duration", "528"},
                                 {"OverallBitRate", "66561"}})},
        {Kind::Audio, Layer3({
                          {"ChannelLayout", "FL FR"},
                      })}}},
      // A VBRI header counts the frames: a variable rate.
      {"audio/vbri.mp3",
       {{Kind::General, General({{"Duration", "528"}, {"OverallBitRate", "66909"}})},
        {Kind::Audio, Layer3({{"ChannelLayout", "FL FR"}, {"BitRateMode", "Variable"}})}}},

      // The tag claims 16 MB: the frames in the file are read, no audio is found after it.
      {"audio/bad-id3-size-past-end.mp3", {{Kind::General, General({{"Title", "Past The End"}})}}},
      // A sync word followed by noise is not taken for MPEG audio at all.
      {"audio/bad-garbage-after-sync.mp3", {{Kind::General, {}}}},
      // A lone frame header in junk after the tag, whose successor is no header: skipped.
      {"audio/bad-false-sync.mp3",
       {{Kind::General,
         General({{"Title", "False Sync"}, {"Duration", "528"}, {"OverallBitRate", "69121"}})},
        {Kind::Audio, Layer3({
                          {"ChannelLayout", "FL FR"},
                      })}}},
      {"audio/bad-cut-in-frame-header.mp3",
       {{Kind::General, General({{"Title", "Past The End"}})}}},
      // Cut 2016 bytes after its Info frame, short of the frames the header counts: the
      // header's duration and the file's rate over it, as ffprobe gives them (1044 ms, 18383
      // bit/s), the cut ID3v1 tag's comment lost.
      {"audio/bad-cut-short-of-info.mp3",
       {{Kind::General, General(With(kCbrTags, {{"Duration", "1044"},
                                                {"OverallBitRate", "18383"},
                                                {"IsTruncated", "Yes"}}))},
        {Kind::Audio, Layer3({{"Channels", "1"},
                              {"ChannelLayout", "FC"},
                              {"ChannelMode", "Mono"},
                              {"SamplingRate", "32000"},
                              {"BitRate", "32000"},
                              {"Duration", "1044"}})}}},
      // A Xing header without a frame count: the frames after it tell the average rate
      // (ffprobe: 1040 ms at 36407 bit/s).
      {"audio/bad-xing-zero-frames.mp3",
       {{Kind::General, General({{"Title", "Vbr Tïtle"},
                                 {"Performer", "Vbr Ärtist"},
                                 {"RecordedDate", "2020-05-06"},
                                 {"Encoder", "Lavf59.27.100"},
                                 {"Duration", "1045"},
                                 {"OverallBitRate", "38695"}})},
        {Kind::Audio, Layer3({{"ChannelLayout", "FL FR"},
                              {"ChannelMode", "Stereo"},
                              {"SamplingRate", "44100"},
                              {"BitRate", "36245"},
                              {"BitRateMode", "Variable"},
                              {"Duration", "1045"}})}}},
  };
}

class MpegAudioFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(MpegAudioFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(MpegAudio, MpegAudioFixture, testing::ValuesIn(Files()), GoldenName);

// Without the ID3v2 tag, the ID3v1 tag speaks: UTF-8 as ffmpeg stores it, the track number of
// version 1.1, the genre by number.
TEST(MpegAudioTags, Id3v1AloneAtTheEnd) {
  const std::string file = ReadFixture("audio/cbr-id3v23-id3v1.mp3");
  const std::uint64_t tagSize =
      Id3v2TagSize(Bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
  ASSERT_GT(tagSize, 0u);
  const MediaReport report = AnalyseBytes(file.substr(tagSize));
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Title"), "Ünïcødé Song");
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Performer"), "Mp3 Artist");
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Track"), "7");
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Genre"), "Rock");
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "RecordedDate"), "1999");
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Comment"), "Mp3 comment");
  // The tag is not audio: the duration is that of the frames alone.
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Duration"), "1044");
}

// An APEv2 tag before the ID3v1 tag is not audio either.
TEST(MpegAudioTags, ApeTagIsLeftOutOfTheAudio) {
  const std::string frames = ReadFixture("audio/cbr-noxing.mp3");
  // 8000 bytes of APE items would be a second at 64 kbit/s.
  std::string ape = std::string(8000, 'x');
  std::string footer = "APETAGEX";
  const auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  footer += le32(2000) + le32(8000 + 32) + le32(1) + le32(0) + std::string(8, '\0');
  const std::string id3v1 = "TAG" + std::string(125, '\0');
  const MediaReport report = AnalyseBytes(frames + ape + footer + id3v1);
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Duration"), "528");
}

std::string Syncsafe(std::uint32_t size) {
  return {static_cast<char>(size >> 21 & 0x7F), static_cast<char>(size >> 14 & 0x7F),
          static_cast<char>(size >> 7 & 0x7F), static_cast<char>(size & 0x7F)};
}

// An ID3v2.4 tag with a footer, as taggers append them: a UTF-8 title and 8000 bytes of padding
// (a second at 64 kbit/s, were it counted as audio).
std::string AppendedId3v24(const std::string& title) {
  const std::string text = "\x03" + title;
  const std::string body = "TIT2" + Syncsafe(static_cast<std::uint32_t>(text.size())) +
                           std::string(2, '\0') + text + std::string(8000, '\0');
  const std::string fields = std::string("\x04\x00\x10", 3) + Syncsafe(body.size());
  return "ID3" + fields + body + "3DI" + fields;
}

// Appended ID3v2 tags (with their footers) at the end of the audio, alone, before ID3v1, before
// or after an APE tag: none is counted as audio, and the appended tag's title is read. A footer
// whose header is not where its size points is audio (its 8045 bytes, 1006 ms at 64 kbit/s).
TEST(MpegAudioTags, AppendedId3v2TagIsLeftOutOfTheAudio) {
  const std::string frames = ReadFixture("audio/cbr-noxing.mp3");
  const auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  const std::string ape = std::string(8000, 'x') + "APETAGEX" + le32(2000) + le32(8000 + 32) +
                          le32(1) + le32(0) + std::string(8, '\0');
  const std::string id3v1 = "TAG" + std::string(125, '\0');
  const std::string tag = AppendedId3v24("Appended Title");
  std::string misplaced = tag;  // a footer whose header is not where its size points
  misplaced[0] = 'X';
  const struct {
    const char* what;
    std::string tail;
    const char* duration;
    const char* title;
  } cases[] = {
      {"alone", tag, "528", "Appended Title"},
      {"before ID3v1", tag + id3v1, "528", "Appended Title"},
      {"after an APE tag", ape + tag + id3v1, "528", "Appended Title"},
      {"before an APE tag", tag + ape + id3v1, "528", "Appended Title"},
      {"a footer without its header", misplaced, "1534", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MediaReport report = AnalyseBytes(frames + c.tail);
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Duration"), c.duration);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Title"), c.title);
  }
}

// Files cut short of what their Xing or Info header counts keep the header's duration, as
// ffprobe and exiftool give it (1044 ms for both fixtures), and say that they are cut: a constant
// rate stream cut to 2016 bytes after a 203-byte tag and a 180-byte Info frame, a variable one to
// half of the 4942 bytes its header counts, and the variable one with the header's byte count
// cleared, cut to 500 bytes (its 40 frames at the lowest rate, 32 kbit/s, need 104 bytes each
// besides the Xing frame). A whole file, or one whose frames all fit, is not cut.
TEST(MpegAudioDuration, CutShortOfTheVbrHeadersCount) {
  // The Xing header's flags in vbr-xing-id3v24.mp3: after the 112-byte tag, the 4-byte frame
  // header and the 32 bytes of stereo side information, past the "Xing" tag.
  constexpr std::size_t kXingFlagsLowByte = 112 + 4 + 32 + 4 + 3;
  const struct {
    const char* fixture;
    std::size_t keep;  // bytes of the fixture kept; 0 for all
    bool withoutByteCount;
    const char* duration;
    const char* mode;
    const char* truncated;
  } cases[] = {
      {"audio/cbr-id3v23-id3v1.mp3", 203 + 180 + 2016, false, "1044", "Constant", "Yes"},
      {"audio/cbr-id3v23-id3v1.mp3", 0, false, "1044", "Constant", ""},
      {"audio/vbr-xing-id3v24.mp3", 112 + 4942 / 2, false, "1045", "Variable", "Yes"},
      {"audio/vbr-xing-id3v24.mp3", 112 + 500, true, "1045", "Variable", "Yes"},
      {"audio/vbr-xing-id3v24.mp3", 0, true, "1045", "Variable", ""},
      {"audio/vbr-xing-id3v24.mp3", 0, false, "1045", "Variable", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + std::to_string(c.keep) +
                 (c.withoutByteCount ? " without byte count" : ""));
    std::string file = ReadFixture(c.fixture);
    if (c.withoutByteCount) {
      ASSERT_EQ(file.substr(kXingFlagsLowByte - 7, 4), "Xing");
      file[kXingFlagsLowByte] = static_cast<char>(file[kXingFlagsLowByte] & ~2);
    }
    if (c.keep != 0) file.resize(c.keep);
    const MediaReport report = AnalyseBytes(file);
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Duration"), c.duration);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Duration"), c.duration);
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "BitRateMode"), c.mode);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "IsTruncated"), c.truncated);
  }
}

struct HeaderCase {
  const char* what;
  std::vector<std::uint8_t> bytes;
  bool valid;
  MpegVersion version;
  unsigned layer;
  std::uint32_t bitRate;
  std::uint32_t samplingRate;
  std::uint32_t frameLength;
  std::uint32_t samplesPerFrame;
};

TEST(MpegAudioFrameHeader, HeadersAtTheEdgesOfTheTables) {
  using V = MpegVersion;
  const std::vector<HeaderCase> cases = {
      {"MPEG-1 layer III 128k 44.1k",
       {0xFF, 0xFB, 0x90, 0x64},
       true,
       V::V1,
       3,
       128000,
       44100,
       417,
       1152},
      {"padded", {0xFF, 0xFB, 0x92, 0x64}, true, V::V1, 3, 128000, 44100, 418, 1152},
      {"lowest MPEG-1 layer III rate",
       {0xFF, 0xFB, 0x18, 0xC4},
       true,
       V::V1,
       3,
       32000,
       32000,
       144,
       1152},
      {"highest MPEG-1 layer III rate",
       {0xFF, 0xFB, 0xE4, 0x44},
       true,
       V::V1,
       3,
       320000,
       48000,
       960,
       1152},
      {"MPEG-2 layer III", {0xFF, 0xF3, 0x80, 0xC4}, true, V::V2, 3, 64000, 22050, 208, 576},
      {"MPEG-2.5 layer III 8k", {0xFF, 0xE3, 0x18, 0xC4}, true, V::V25, 3, 8000, 8000, 72, 576},
      {"MPEG-1 layer II 384k", {0xFF, 0xFD, 0xE4, 0x04}, true, V::V1, 2, 384000, 48000, 1152, 1152},
      {"MPEG-2 layer II 160k", {0xFF, 0xF5, 0xE8, 0x04}, true, V::V2, 2, 160000, 16000, 1440, 1152},
      {"MPEG-1 layer I 448k, padded",
       {0xFF, 0xFF, 0xEA, 0x04},
       true,
       V::V1,
       1,
       448000,
       32000,
       676,
       384},
      {"MPEG-2 layer I 256k", {0xFF, 0xF7, 0xE4, 0x04}, true, V::V2, 1, 256000, 24000, 512, 384},
      {"the longest frame there is",
       {0xFF, 0xE5, 0xEA, 0x04},
       true,
       V::V25,
       2,
       160000,
       8000,
       static_cast<std::uint32_t>(kMpegMaxFrameLength),
       1152},
      {"reserved version", {0xFF, 0xEB, 0x90, 0x64}, false, V::V1, 0, 0, 0, 0, 0},
      {"reserved layer", {0xFF, 0xF9, 0x90, 0x64}, false, V::V1, 0, 0, 0, 0, 0},
      {"bad bit-rate index", {0xFF, 0xFB, 0xF0, 0x64}, false, V::V1, 0, 0, 0, 0, 0},
      {"free format", {0xFF, 0xFB, 0x00, 0x64}, false, V::V1, 0, 0, 0, 0, 0},
      {"reserved sampling rate", {0xFF, 0xFB, 0x9C, 0x64}, false, V::V1, 0, 0, 0, 0, 0},
      {"sync one bit short", {0xFF, 0xDB, 0x90, 0x64}, false, V::V1, 0, 0, 0, 0, 0},
      {"three bytes", {0xFF, 0xFB, 0x90}, false, V::V1, 0, 0, 0, 0, 0},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto header = ParseMpegFrameHeader(c.bytes);
    ASSERT_EQ(header.has_value(), c.valid);
    if (!header) continue;
    EXPECT_EQ(header->version, c.version);
    EXPECT_EQ(header->layer, c.layer);
    EXPECT_EQ(header->bitRate, c.bitRate);
    EXPECT_EQ(header->samplingRate, c.samplingRate);
    EXPECT_EQ(header->frameLength, c.frameLength);
    EXPECT_EQ(header->samplesPerFrame, c.samplesPerFrame);
  }
}

TEST(MpegAudioFrameHeader, ChannelModes) {
  const char* names[] = {"Stereo", "Joint stereo", "Dual channel", "Mono"};
  for (unsigned mode = 0; mode < 4; ++mode) {
    const std::vector<std::uint8_t> bytes = {0xFF, 0xFB, 0x90,
                                             static_cast<std::uint8_t>(mode << 6)};
    const auto header = ParseMpegFrameHeader(bytes);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(MpegChannelModeName(header->channelMode), names[mode]);
    EXPECT_EQ(header->Channels(), mode == 3 ? 1u : 2u);
  }
}

struct VbrCase {
  const char* what;
  std::vector<std::uint8_t> header;
  std::size_t offset;   // where the VBR header is written in the frame
  std::string tag;      // "Xing", "Info" or "VBRI"
  std::uint32_t flags;  // Xing flags
  bool found;
  MpegVbrHeader::Kind kind;
  std::uint32_t frames;
  std::uint32_t bytes;
};

std::vector<std::uint8_t> FrameWith(const VbrCase& c) {
  std::vector<std::uint8_t> frame(600, 0);
  std::copy(c.header.begin(), c.header.end(), frame.begin());
  std::size_t at = c.offset;
  const auto put32 = [&](std::uint32_t v) {
    for (int i = 3; i >= 0; --i) frame[at++] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  for (const char ch : c.tag) frame[at++] = static_cast<std::uint8_t>(ch);
  if (c.tag == "VBRI") {
    at += 6;  // version, delay, quality
    put32(123456);
    put32(789);
    return frame;
  }
  put32(c.flags);
  if ((c.flags & 1) != 0) put32(789);
  if ((c.flags & 2) != 0) put32(123456);
  return frame;
}

TEST(MpegAudioVbrHeader, WhereEachKindOfFrameKeepsIt) {
  using K = MpegVbrHeader::Kind;
  const std::vector<std::uint8_t> v1Stereo = {0xFF, 0xFB, 0x90, 0x04};
  const std::vector<std::uint8_t> v1Mono = {0xFF, 0xFB, 0x90, 0xC4};
  const std::vector<std::uint8_t> v2Stereo = {0xFF, 0xF3, 0x80, 0x04};
  const std::vector<std::uint8_t> v2Mono = {0xFF, 0xF3, 0x80, 0xC4};
  const std::vector<std::uint8_t> v1StereoCrc = {0xFF, 0xFA, 0x90, 0x04};
  const std::vector<VbrCase> cases = {
      {"MPEG-1 stereo", v1Stereo, 36, "Xing", 3, true, K::Xing, 789, 123456},
      {"MPEG-1 mono", v1Mono, 21, "Xing", 3, true, K::Xing, 789, 123456},
      {"MPEG-2 stereo", v2Stereo, 21, "Xing", 3, true, K::Xing, 789, 123456},
      {"MPEG-2 mono", v2Mono, 13, "Info", 3, true, K::Info, 789, 123456},
      {"after a CRC", v1StereoCrc, 38, "Xing", 3, true, K::Xing, 789, 123456},
      {"frames only", v1Stereo, 36, "Xing", 1, true, K::Xing, 789, 0},
      {"bytes only", v1Stereo, 36, "Xing", 2, true, K::Xing, 0, 123456},
      {"in the wrong place", v1Mono, 36, "Xing", 3, false, K::Xing, 0, 0},
      {"VBRI", v1Stereo, 36, "VBRI", 0, true, K::Vbri, 789, 123456},
  };
  for (const VbrCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> frame = FrameWith(c);
    const auto header = ParseMpegFrameHeader(frame);
    ASSERT_TRUE(header.has_value());
    const auto vbr = ParseMpegVbrHeader(frame, *header);
    ASSERT_EQ(vbr.has_value(), c.found);
    if (!vbr) continue;
    EXPECT_EQ(vbr->kind, c.kind);
    EXPECT_EQ(vbr->frames, c.frames);
    EXPECT_EQ(vbr->bytes, c.bytes);
  }
}

TEST(MpegAudioVbrHeader, CutShortIsNoHeader) {
  VbrCase c{"cut", {0xFF, 0xFB, 0x90, 0x04}, 36, "Xing", 3, true, MpegVbrHeader::Kind::Xing, 0, 0};
  std::vector<std::uint8_t> frame = FrameWith(c);
  const auto header = ParseMpegFrameHeader(frame);
  ASSERT_TRUE(header.has_value());
  frame.resize(36 + 8 + 6);  // the frame count, but not all of the byte count
  EXPECT_FALSE(ParseMpegVbrHeader(frame, *header).has_value());
}

// What the codec unit reports of a frame, as each container hands it one: a stream's first frame
// (its header at the start; a VBR header there gives the stream's average rate), or bytes from
// the middle of a stream, where the first header the next frame confirms counts.
TEST(MpegAudioUnit, ReportsTheFrameHeaderAsEveryContainerDoes) {
  const std::vector<std::uint8_t> joint = {0xFF, 0xFB, 0x90, 0x44};  // 128 kbit/s, 44.1 kHz
  const auto field = [](const StreamFields& fields, FieldName name) {
    const std::string* value = fields.Find(name);
    return value == nullptr ? std::string() : *value;
  };
  const auto report = [](const AudioParameters& audio) {
    AudioFields fields;
    ReportAudioParameters(audio, fields);
    return fields;
  };
  VbrCase plain{"plain", joint, 36, "", 0, false, MpegVbrHeader::Kind::Xing, 0, 0};
  std::vector<std::uint8_t> frame = FrameWith(plain);
  AudioParameters audio;
  ASSERT_TRUE(ReadMpegAudioFrame(frame, audio));
  const AudioFields first = report(audio);
  EXPECT_EQ(field(first, "FormatVersion"), "Version 1");
  EXPECT_EQ(field(first, "FormatProfile"), "Layer 3");
  EXPECT_EQ(field(first, "Channels"), "2");
  EXPECT_EQ(field(first, "ChannelMode"), "Joint stereo");
  EXPECT_EQ(field(first, "SamplingRate"), "44100");
  EXPECT_EQ(field(first, "BitRate"), "128000");

  // The tail of a frame before, with a header-like FF FB that no frame follows, then two frames.
  std::vector<std::uint8_t> payload = {0x12, 0xFF, 0xFB, 0x90, 0xC4, 0x00, 0x00};
  frame.resize(417);  // the frame's length, unpadded
  for (int n = 0; n < 2; ++n) payload.insert(payload.end(), frame.begin(), frame.end());
  AudioParameters middle;
  EXPECT_FALSE(ReadMpegAudioFrame(payload, middle));
  ASSERT_TRUE(ReadMpegAudioStream(payload, middle));
  EXPECT_EQ(field(report(middle), "ChannelMode"), "Joint stereo");

  // VBR headers: 789 frames of 1152 samples at 44.1 kHz in 123456 bytes is 47 kbit/s; a byte
  // count no real stream could have over one frame gives no rate.
  const std::vector<std::pair<VbrCase, std::string>> vbr = {
      {{"Xing", joint, 36, "Xing", 3, true, MpegVbrHeader::Kind::Xing, 0, 0}, "47919"},
      {{"Info", joint, 36, "Info", 3, true, MpegVbrHeader::Kind::Info, 0, 0}, "128000"},
      {{"Xing, frames only", joint, 36, "Xing", 1, true, MpegVbrHeader::Kind::Xing, 0, 0}, ""},
  };
  for (const auto& [c, bitRate] : vbr) {
    SCOPED_TRACE(c.what);
    AudioParameters read;
    ASSERT_TRUE(ReadMpegAudioFrame(FrameWith(c), read));
    EXPECT_EQ(field(report(read), "BitRate"), bitRate);
  }
  std::vector<std::uint8_t> huge = FrameWith(vbr[0].first);
  for (const std::size_t at : {44, 45, 46}) huge[at] = 0;  // one frame
  huge[47] = 1;
  for (const std::size_t at : {48, 49, 50, 51}) huge[at] = 0xFF;  // 4 GiB
  AudioParameters read;
  ASSERT_TRUE(ReadMpegAudioFrame(huge, read));
  EXPECT_EQ(field(report(read), "BitRate"), "");
}

}  // namespace
}  // namespace vxa::test
