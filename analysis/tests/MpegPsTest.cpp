// MPEG program streams: golden tables of every stream of every fixture (the ffmpeg-made files
// cross-checked with ffprobe -show_streams, and their durations with ffprobe -show_packets: the
// span from the earliest time stamp to the end of the last frame; ffprobe's own duration estimate
// leaves out frames of the last packets), the bounded windows at the start and end of a long
// stream built in memory, how far from the start the first pack may lie, and where MPEG audio
// ends when its last timed packet begins with the tail of a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "ContainerGolden.h"
#include "core/Source.h"
#include "formats/Analyser.h"

namespace vxa::test {
namespace {

const FieldMap kMp2Stereo48k = {{"ID", "192"},
                                {"ChannelLayout", "FL FR"},
                                {"Format", "MPEG Audio"},
                                {"FormatVersion", "Version 1"},
                                {"FormatProfile", "Layer 2"},
                                {"Channels", "2"},
                                {"ChannelMode", "Stereo"},
                                {"SamplingRate", "48000"},
                                {"BitRate", "96000"},
                                {"Duration", "1008"}};
// The video parameters from the sequence header (ffprobe: Main, level 8 (Main), 1:1 or 8:9
// pixels shown at 4:3, progressive frames).
const FieldMap kMpeg2Video96x64 = {{"ID", "224"},
                                   {"Format", "MPEG Video"},
                                   {"FormatProfile", "Main@Main"},
                                   {"Width", "96"},
                                   {"Height", "64"},
                                   {"DisplayAspectRatio", "1.333"},
                                   {"FrameRate", "29.970"},
                                   {"BitDepth", "8"},
                                   {"ScanType", "Progressive"},
                                   {"ChromaSubsampling", "4:2:0"},
                                   {"Duration", "868"}};
const FieldMap kDvdVideo =
    With(kMpeg2Video96x64,
         {{"Width", "64"}, {"Height", "48"}, {"FrameRate", "25.000"}, {"Duration", "40"}});
const FieldMap kMpeg2General = {
    {"Format", "MPEG-PS"}, {"FormatVersion", "Version 2"}, {"Duration", "1008"}};
const FieldMap kDvdLpcm = {{"BitRateMode", "Constant"}, {"ID", "189-160"},
                           {"Format", "PCM"},           {"FormatSettings", "Big / Signed"},
                           {"Channels", "1"},           {"SamplingRate", "48000"},
                           {"BitDepth", "16"},          {"BitRate", "768000"},
                           {"Duration", "407"}};
const FieldMap kDvdAc3 = {
    {"ID", "189-128"},         {"Format", "AC-3"},   {"Channels", "2"},  {"ChannelLayout", "FL FR"},
    {"SamplingRate", "48000"}, {"BitRate", "96000"}, {"Duration", "416"}};
const FieldMap kMp2Mono32k = {{"ID", "192"},
                              {"ChannelLayout", "FC"},
                              {"Format", "MPEG Audio"},
                              {"FormatVersion", "Version 1"},
                              {"FormatProfile", "Layer 2"},
                              {"Channels", "1"},
                              {"ChannelMode", "Mono"},
                              {"SamplingRate", "32000"},
                              {"BitRate", "64000"},
                              {"Duration", "612"}};
const FieldMap kH264Video = {{"ID", "226"},
                             {"Format", "AVC"},
                             {"FormatProfile", "Constrained Baseline@L1"},
                             {"Width", "80"},
                             {"Height", "48"},
                             {"DisplayAspectRatio", "1.667"},
                             {"FrameRate", "25.000"},
                             {"BitDepth", "8"},
                             {"ScanType", "Progressive"},
                             {"ChromaSubsampling", "4:2:0"},
                             {"Duration", "480"}};
const FieldMap kH264General = {
    {"Format", "MPEG-PS"}, {"FormatVersion", "Version 1"}, {"Duration", "612"}};

const std::vector<GoldenFile>& Files() {
  static const std::vector<GoldenFile> files = {
      {"mpegps/mpeg1-mp2.mpg",
       {{Kind::General,
         {{"Format", "MPEG-PS"},
          {"FormatVersion", "Version 1"},
          {"Duration", "1019"},
          {"OverallBitRate", "112550"}}},
        {Kind::Video,
         {{"ID", "224"},
          {"Format", "MPEG Video"},
          {"Width", "64"},
          {"Height", "48"},
          {"DisplayAspectRatio", "1.333"},
          {"FrameRate", "25.000"},
          {"BitDepth", "8"},
          {"ScanType", "Progressive"},
          {"ChromaSubsampling", "4:2:0"},
          {"Duration", "1000"}}},
        {Kind::Audio,
         {{"ChannelLayout", "FC"},
          {"ID", "192"},
          {"Format", "MPEG Audio"},
          {"FormatVersion", "Version 1"},
          {"FormatProfile", "Layer 2"},
          {"Channels", "1"},
          {"ChannelMode", "Mono"},
          {"SamplingRate", "44100"},
          {"BitRate", "64000"},
          {"Duration", "1019"}}}}},
      {"mpegps/mpeg2-mp2.mpg",
       {{Kind::General, With(kMpeg2General, {{"OverallBitRate", "146286"}})},
        {Kind::Video, kMpeg2Video96x64},
        {Kind::Audio, kMp2Stereo48k}}},
      // DVD sub-streams of private stream 1: AC-3 (0x80) and LPCM (0xA0), then DTS (0x88), each
      // read by its codec unit from the payloads after the sub-stream header.
      {"mpegps/dvd-ac3-lpcm.vob",
       {{Kind::General,
         {{"Format", "MPEG-PS"},
          {"FormatVersion", "Version 2"},
          {"Duration", "416"},
          {"OverallBitRate", "945231"}}},
        {Kind::Video, kDvdVideo},
        {Kind::Audio, kDvdAc3},
        {Kind::Audio, kDvdLpcm}}},
      // The last packet of the DTS stream has no time stamp: the frames it ends count.
      {"mpegps/dvd-dts.vob",
       {{Kind::General,
         {{"Format", "MPEG-PS"},
          {"FormatVersion", "Version 2"},
          {"Duration", "405"},
          {"OverallBitRate", "849541"}}},
        {Kind::Video, kDvdVideo},
        {Kind::Audio,
         {{"ID", "189-136"},
          {"Format", "DTS"},
          {"Channels", "2"},
          {"ChannelLayout", "FL FR"},
          {"SamplingRate", "48000"},
          {"BitRate", "768000"},
          {"Duration", "405"}}}}},
      // No stream map: the video is told from its first NAL unit.
      {"mpegps/h264-mp2.mpg",
       {{Kind::General, With(kH264General, {{"OverallBitRate", "133856"}})},
        {Kind::Video, kH264Video},
        {Kind::Audio, kMp2Mono32k}}},
      // A stream map (the stream types become the codec IDs) and a subpicture sub-stream.
      {"mpegps/map-subpicture.mpg",
       {{Kind::General, With(kMpeg2General, {{"OverallBitRate", "146722"}})},
        {Kind::Video, With(kMpeg2Video96x64, {{"CodecID", "2"}})},
        {Kind::Audio, With(kMp2Stereo48k, {{"ChannelLayout", "FL FR"}, {"CodecID", "3"}})},
        {Kind::Text, {{"ID", "189-33"}, {"Format", "VobSub"}}}}},
      // What capture cards write before the first pack: zeros, or a header of their own.
      {"mpegps/leading-zeros.mpg",
       {{Kind::General, With(kMpeg2General, {{"OverallBitRate", "162540"}})},
        {Kind::Video, kMpeg2Video96x64},
        {Kind::Audio, kMp2Stereo48k}}},
      {"mpegps/leading-junk.mpg",
       {{Kind::General, With(kH264General, {{"OverallBitRate", "140536"}})},
        {Kind::Video, kH264Video},
        {Kind::Audio, kMp2Mono32k}}},
      // Cut in a packet: every stream, with the time that is left of it.
      {"mpegps/bad-cut.vob",
       {{Kind::General,
         {{"Format", "MPEG-PS"},
          {"FormatVersion", "Version 2"},
          {"Duration", "416"},
          {"OverallBitRate", "576923"}}},
        {Kind::Video, kDvdVideo},
        {Kind::Audio, kDvdAc3},
        {Kind::Audio, With(kDvdLpcm, {{"BitRateMode", "Constant"}, {"Duration", "227"}})}}},
      // A capture that starts in the middle of a GOP, without a system header: the video's
      // first 16 KiB hold no sequence header, the one of the next GOP gives the parameters, and
      // its slices tell it is MPEG video (ffprobe: Main, 176x120 shown at 16:9, 25 fps,
      // progressive). The video runs from its first time stamp (0.580 s; ffprobe's packets begin
      // at 0.540 s with the cut frames before it) to the end of its last frame (1.780 s); the
      // audio's last packet ends in half a frame, which counts as half (ffprobe: 768, a whole).
      {"mpegps/mid-gop.vob",
       {{Kind::General,
         {{"Format", "MPEG-PS"},
          {"FormatVersion", "Version 2"},
          {"Duration", "1250"},
          {"OverallBitRate", "222822"}}},
        {Kind::Video, With(kMpeg2Video96x64, {{"Width", "176"},
                                              {"Height", "120"},
                                              {"DisplayAspectRatio", "1.778"},
                                              {"FrameRate", "25.000"},
                                              {"Duration", "1200"}})},
        {Kind::Audio,
         {{"ChannelLayout", "FC"},
          {"ID", "192"},
          {"Format", "MPEG Audio"},
          {"FormatVersion", "Version 1"},
          {"FormatProfile", "Layer 2"},
          {"Channels", "1"},
          {"ChannelMode", "Mono"},
          {"SamplingRate", "48000"},
          {"BitRate", "64000"},
          {"Duration", "757"}}}}},
      // HD DVD's E-AC-3 in sub-stream 0xC0, read by the AC-3 unit (ffprobe: eac3, stereo, 48 kHz,
      // 96 kb/s; packets from 1.000 s to 1.512 s).
      {"mpegps/hddvd-eac3.evo",
       {{Kind::General,
         {{"Format", "MPEG-PS"},
          {"FormatVersion", "Version 2"},
          {"Duration", "512"},
          {"OverallBitRate", "128000"}}},
        {Kind::Audio,
         With(kDvdAc3, {{"ID", "189-192"}, {"Format", "E-AC-3"}, {"Duration", "512"}})}}},
      // 2 KiB of bytes that are no packet: found again at the next pack.
      {"mpegps/bad-garbage.mpg",
       {{Kind::General, With(kMpeg2General, {{"OverallBitRate", "162540"}})},
        {Kind::Video, kMpeg2Video96x64},
        {Kind::Audio, kMp2Stereo48k}}},
  };
  return files;
}

class MpegPsFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(MpegPsFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(MpegPs, MpegPsFixture, testing::ValuesIn(Files()), GoldenName);

// Zeros before the first pack, as a capture card may write: up to 16 KiB of them, the pack is
// found; past that, the file is not taken for a program stream.
TEST(MpegPs, FirstPackIsLookedForWithinAWindow) {
  const std::string ps = ReadFixture("mpegps/mpeg2-mp2.mpg");
  ASSERT_FALSE(ps.empty());
  for (const std::size_t lead : {std::size_t{16u << 10}, std::size_t{(16u << 10) + 1}}) {
    std::vector<std::uint8_t> file(lead, 0);
    file.insert(file.end(), ps.begin(), ps.end());
    MemorySource source(file);
    const MediaReport report = AnalyseSource(source);
    // Past the window the file is no program stream (what else it holds may still be found: the
    // MPEG audio frames of its packets).
    if (lead <= (16u << 10))
      EXPECT_EQ(FieldOf(report, Kind::General, 0, "Format"), "MPEG-PS") << lead;
    else
      EXPECT_NE(FieldOf(report, Kind::General, 0, "Format"), "MPEG-PS") << lead;
  }
}

// Hand-built DVD packs for streams longer than a fixture should be: one 2048-byte pack per
// packet, each an LPCM packet (48 kHz, 16-bit stereo, 1984 bytes of samples) with a time stamp.
using Bytes8 = std::vector<std::uint8_t>;

void TimeStamp(Bytes8& out, std::uint8_t prefix, std::uint64_t value) {
  out.push_back(static_cast<std::uint8_t>(prefix << 4 | (value >> 29 & 0x0E) | 1));
  out.push_back(static_cast<std::uint8_t>(value >> 22));
  out.push_back(static_cast<std::uint8_t>((value >> 14 & 0xFE) | 1));
  out.push_back(static_cast<std::uint8_t>(value >> 7));
  out.push_back(static_cast<std::uint8_t>((value << 1 & 0xFE) | 1));
}

constexpr std::size_t kPackSize = 2048;
constexpr std::size_t kLpcmBytes = 1984;
constexpr std::uint64_t kTicksPerPack = kLpcmBytes * 90000 / 192000;  // 930

Bytes8 LpcmPack(std::uint64_t ticks) {
  const std::uint64_t scr = ticks;
  Bytes8 pack = {0x00,
                 0x00,
                 0x01,
                 0xBA,
                 static_cast<std::uint8_t>(0x44 | (scr >> 27 & 0x38) | (scr >> 28 & 0x03)),
                 static_cast<std::uint8_t>(scr >> 20),
                 static_cast<std::uint8_t>((scr >> 12 & 0xF8) | 0x04 | (scr >> 13 & 0x03)),
                 static_cast<std::uint8_t>(scr >> 5),
                 static_cast<std::uint8_t>((scr << 3 & 0xF8) | 0x04),
                 0x01,
                 0x01,
                 0x89,
                 0xC3,
                 0xF8};
  const std::size_t length = kPackSize - pack.size() - 6;
  for (const std::uint8_t b : {0x00, 0x00, 0x01, 0xBD}) pack.push_back(b);
  pack.push_back(static_cast<std::uint8_t>(length >> 8));
  pack.push_back(static_cast<std::uint8_t>(length));
  pack.push_back(0x81);
  pack.push_back(0x80);
  pack.push_back(5);
  TimeStamp(pack, 0x2, ticks + 45000);
  // Sub-stream 0xA0: one frame, starting right after the header; 16-bit, 48 kHz, 2 channels.
  for (const std::uint8_t b : {0xA0, 0x01, 0x00, 0x04, 0x00, 0x01, 0x80}) pack.push_back(b);
  pack.resize(kPackSize, 0x55);
  return pack;
}

// `packs` DVD packs, then `zeros` bytes of zeros, as in a file preallocated by its writer.
Bytes8 LongDvdStream(std::size_t packs, std::size_t zeros = 0) {
  Bytes8 stream;
  stream.reserve(packs * kPackSize + zeros);
  for (std::size_t i = 0; i < packs; ++i) {
    const Bytes8 pack = LpcmPack(i * kTicksPerPack);
    stream.insert(stream.end(), pack.begin(), pack.end());
  }
  stream.resize(stream.size() + zeros, 0);
  return stream;
}

struct TailCase {
  const char* what;
  std::size_t packs;
  std::size_t zeros;
  bool timed;  // the end of the stream is found
};

void PrintTo(const TailCase& c, std::ostream* out) { *out << c.what; }

class MpegPsTail : public testing::TestWithParam<TailCase> {};

// The start window stops once the multiplex has run a second and every stream has been seen; the
// end is searched backwards in 16 KiB steps, and a step without a pack ends the search.
TEST_P(MpegPsTail, ReadsBothEndsWithinBoundedWindows) {
  const TailCase& c = GetParam();
  const Bytes8 file = LongDvdStream(c.packs, c.zeros);
  MemorySource source(file);
  const MediaReport report = AnalyseSource(source);
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Format"), "MPEG-PS");
  ASSERT_EQ(report.Count(Kind::Audio), 1u);
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Channels"), "2");
  const double seconds = static_cast<double>(c.packs * kTicksPerPack) / 90000.0;
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Duration"),
            c.timed ? Decimal(seconds * 1000.0, 0) : std::string(""))
      << c.what;
  // The head, the start steps to a second of packs (about 100 of them), and the end steps.
  EXPECT_LE(source.BytesRead(), (64u << 10) + (256u << 10)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MpegPsTail,
    testing::Values(TailCase{"8 MiB of packs", 4096, 0, true},
                    TailCase{"a short run of zeros after them", 4096, 8u << 10, true},
                    TailCase{"a hole longer than a step after them", 4096, 40u << 10, false}),
    [](const testing::TestParamInfo<TailCase>& shape) {
      return "Case" + std::to_string(shape.index);
    });

// Where a video pack's payload holds the sequence header (352x288 at 25 fps).
enum class Sequence { None, Whole, FirstTwoBytes, Rest };

// A pack of MPEG-1 video, 10 ms of the multiplex: a picture and its first slice, or slices of
// three rows, after the sequence header or the rest of it, or before its first two bytes at the
// payload's end.
Bytes8 VideoPack(std::size_t index, Sequence sequence, bool rowsOnly) {
  Bytes8 pack = LpcmPack(index * 900);
  pack.resize(14);
  const Bytes8 header = {0x00, 0x00, 0x01, 0xB3, 0x16, 0x01, 0x20, 0x13, 0xFF, 0xFF, 0xE0, 0x18};
  const Bytes8 picture =
      rowsOnly ? Bytes8{0x00, 0x00, 0x01, 0x05, 0x10, 0x00, 0x00, 0x01, 0x06, 0x10,
                        0x00, 0x00, 0x01, 0x06, 0x10, 0x00, 0x00, 0x01, 0x07, 0x10}
               : Bytes8{0x00, 0x00, 0x01, 0x00, 0x00, 0x0F, 0xFF, 0xF8, 0x00, 0x00, 0x01, 0x01};
  const std::size_t length = kPackSize - pack.size() - 6;
  for (const std::uint8_t b : {0x00, 0x00, 0x01, 0xE0}) pack.push_back(b);
  pack.push_back(static_cast<std::uint8_t>(length >> 8));
  pack.push_back(static_cast<std::uint8_t>(length));
  for (const std::uint8_t b : {0x81, 0x80, 0x05}) pack.push_back(b);
  TimeStamp(pack, 0x2, index * 900 + 45000);
  if (sequence == Sequence::Whole) pack.insert(pack.end(), header.begin(), header.end());
  if (sequence == Sequence::Rest) pack.insert(pack.end(), header.begin() + 2, header.end());
  pack.insert(pack.end(), picture.begin(), picture.end());
  pack.resize(kPackSize, 0x55);
  if (sequence == Sequence::FirstTwoBytes) pack[kPackSize - 2] = pack[kPackSize - 1] = 0x00;
  return pack;
}

struct SearchCase {
  const char* what;
  std::size_t sequenceAt;  // the pack that carries the first sequence header
  bool split;              // its first two bytes end the pack before
  bool rowsOnly;           // the packs hold slices of picture rows 5 to 7, no picture start
  bool found;
};

void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.what; }

class MpegPsParameterSearch : public testing::TestWithParam<SearchCase> {};

// A 6 MiB stream of video packs with a sequence header in one of them only: when it is past the
// video's first 16 KiB, the start scan reads on for it up to 4 MiB, and the stream is listed
// whether or not it is found.
TEST_P(MpegPsParameterSearch, ReadsOnForTheParametersWithinTheSearchWindow) {
  const SearchCase& c = GetParam();
  Bytes8 file;
  for (std::size_t i = 0; i < 3072; ++i) {
    Sequence sequence = Sequence::None;
    if (i + 1 == c.sequenceAt && c.split) sequence = Sequence::FirstTwoBytes;
    if (i == c.sequenceAt) sequence = c.split ? Sequence::Rest : Sequence::Whole;
    const Bytes8 pack = VideoPack(i, sequence, c.rowsOnly);
    file.insert(file.end(), pack.begin(), pack.end());
  }
  MemorySource source(file);
  const MediaReport report = AnalyseSource(source);
  ASSERT_EQ(report.Count(Kind::Video), 1u) << c.what;
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Format"), "MPEG Video") << c.what;
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Width"), c.found ? "352" : "") << c.what;
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "FrameRate"), c.found ? "25.000" : "") << c.what;
  const std::size_t searched = c.found ? (c.sequenceAt + 10) * kPackSize : 4u << 20;
  EXPECT_LE(source.BytesRead(),
            std::max<std::size_t>(searched, 512u << 10) + (64u << 10) + (256u << 10))
      << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MpegPsParameterSearch,
    testing::Values(
        SearchCase{"in the first 16 KiB", 3, false, false, true},
        SearchCase{"1 MiB on", 512, false, false, true},
        SearchCase{"1 MiB on, its start code split over two packets", 512, true, false, true},
        SearchCase{"1 MiB on, in the middle of a picture's slices", 512, false, true, true},
        SearchCase{"5 MiB on, past the search window", 2560, false, false, false}),
    [](const testing::TestParamInfo<SearchCase>& shape) {
      return "Case" + std::to_string(shape.index);
    });

// MPEG-1 layer II, 384 kbit/s at 48 kHz, mono: 1152 bytes and 24 ms a frame.
constexpr std::uint8_t kMp2Header[] = {0xFF, 0xFD, 0xE4, 0xC0};
constexpr std::size_t kMp2FrameBytes = 1152;
constexpr std::uint64_t kMp2FrameTicks = 2160;
constexpr std::size_t kMp2Frames = 40;
constexpr std::size_t kMp2PacketBytes = 2000;

struct FalseSyncCase {
  const char* what;
  std::size_t at;  // where the false header lies in the stream, in the next-to-last frame's tail
  std::uint8_t header[4];
};

void PrintTo(const FalseSyncCase& c, std::ostream* out) { *out << c.what; }

class MpegPsMpegAudioEnd : public testing::TestWithParam<FalseSyncCase> {};

// Forty frames cut into packets of 2000 bytes, each packet's time stamp that of the first frame
// to begin in it; the last such packet begins with the tail of the frame before the last, and
// that tail holds bytes that read as a frame header. The stream ends with its last frame,
// 960 ms after its first time stamp.
TEST_P(MpegPsMpegAudioEnd, LastFrameIsFoundByTheStreamsOwnHeader) {
  const FalseSyncCase& c = GetParam();
  Bytes8 audio(kMp2Frames * kMp2FrameBytes, 0x00);
  for (std::size_t frame = 0; frame < kMp2Frames; ++frame)
    std::copy(std::begin(kMp2Header), std::end(kMp2Header), audio.begin() + frame * kMp2FrameBytes);
  std::copy(std::begin(c.header), std::end(c.header), audio.begin() + c.at);
  Bytes8 file;
  for (std::size_t start = 0; start < audio.size(); start += kMp2PacketBytes) {
    const std::size_t end = std::min(audio.size(), start + kMp2PacketBytes);
    const std::size_t frame = (start + kMp2FrameBytes - 1) / kMp2FrameBytes;
    const bool timed = frame * kMp2FrameBytes < end;
    Bytes8 pack = LpcmPack(start / kMp2PacketBytes * 900);
    pack.resize(14);
    const std::size_t length = 3 + (timed ? 5 : 0) + (end - start);
    for (const std::uint8_t b : {0x00, 0x00, 0x01, 0xC0}) pack.push_back(b);
    pack.push_back(static_cast<std::uint8_t>(length >> 8));
    pack.push_back(static_cast<std::uint8_t>(length));
    pack.push_back(0x81);
    pack.push_back(timed ? 0x80 : 0x00);
    pack.push_back(timed ? 5 : 0);
    if (timed) TimeStamp(pack, 0x2, 45000 + frame * kMp2FrameTicks);
    pack.insert(pack.end(), audio.begin() + static_cast<std::ptrdiff_t>(start),
                audio.begin() + static_cast<std::ptrdiff_t>(end));
    file.insert(file.end(), pack.begin(), pack.end());
  }
  MemorySource source(file);
  const MediaReport report = AnalyseSource(source);
  ASSERT_EQ(report.Count(Kind::Audio), 1u) << c.what;
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "SamplingRate"), "48000") << c.what;
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Duration"), "960") << c.what;
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Duration"), "960") << c.what;
}

// The last packet with a time stamp covers bytes 44000 to 45999; the last frame begins at 44928.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MpegPsMpegAudioEnd,
    testing::Values(FalseSyncCase{"a 48 kHz header that no frame header follows",
                                  44100,
                                  {0xFF, 0xFD, 0xE4, 0xC0}},
                    FalseSyncCase{"a 32 kHz header whose frame runs past the packet",
                                  44500,
                                  {0xFF, 0xFD, 0xE8, 0xC0}}),
    [](const testing::TestParamInfo<FalseSyncCase>& shape) {
      return "Case" + std::to_string(shape.index);
    });

}  // namespace
}  // namespace vxa::test
