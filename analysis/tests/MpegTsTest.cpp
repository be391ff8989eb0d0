// MPEG transport streams: golden tables of every stream and program of every fixture (the
// ffmpeg-made files cross-checked with ffprobe -show_format -show_streams -show_programs; the
// durations are ffprobe's format duration, from the first frame shown to the end of the last
// one, checked with -show_packets, and its stream durations, from a stream's first frame to its
// last PES packet's time and one frame's), and the bounded windows at the start and end of a long
// stream. Streams without PES packets (the hand-built ones) are timed by their PCRs alone.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ContainerGolden.h"
#include "core/Source.h"
#include "formats/Analyser.h"
#include "formats/mpeg/MpegTsPsi.h"
#include "formats/mpeg/MpegTsTiming.h"
#include "formats/mpeg/StreamTypes.h"

namespace vxa::test {
namespace {

FieldMap Program(const char* pmtPid, const char* number, const char* streams, const char* name,
                 const char* provider) {
  return With({{"ID", pmtPid}, {"ProgramNumber", number}, {"Format", "MPEG-TS program"}},
              {{"StreamList", streams}, {"ServiceName", name}, {"ServiceProvider", provider}});
}

// From the sequence header: a 16:9 display of 64x48 coded pixels.
const FieldMap kMpeg2Video = {{"ID", "256"},
                              {"Format", "MPEG Video"},
                              {"CodecID", "2"},
                              {"Width", "64"},
                              {"Height", "48"},
                              {"DisplayAspectRatio", "1.778"},
                              {"FrameRate", "25.000"},
                              {"FormatProfile", "Main@Main"},
                              {"BitDepth", "8"},
                              {"ScanType", "Progressive"},
                              {"ChromaSubsampling", "4:2:0"}};
// x264's 4:4:4 coding of the RGB test picture, 64x48 at 25 fps.
const FieldMap kAvc444 = {{"FormatProfile", "High 4:4:4 Predictive@L1"},
                          {"Width", "64"},
                          {"Height", "48"},
                          {"DisplayAspectRatio", "1.333"},
                          {"FrameRate", "25.000"},
                          {"BitDepth", "8"},
                          {"ScanType", "Progressive"},
                          {"ChromaSubsampling", "4:4:4"}};
const FieldMap kMonoAc3 = {
    {"Channels", "1"}, {"ChannelLayout", "FC"}, {"SamplingRate", "48000"}, {"BitRate", "96000"}};
// From the first frame header: mono Layer II at 48 kHz, 64 kb/s.
const FieldMap kMp2Audio = {{"ID", "257"},
                            {"Format", "MPEG Audio"},
                            {"CodecID", "3"},
                            {"FormatVersion", "Version 1"},
                            {"FormatProfile", "Layer 2"},
                            {"Channels", "1"},
                            {"ChannelMode", "Mono"},
                            {"SamplingRate", "48000"},
                            {"BitRate", "64000"},
                            {"Language", "eng"}};
const FieldMap kMpeg2Program = Program("4096", "1", "256 / 257", "Test Channel", "Fixture Maker");

// `streams` with the General stream's overall bit rate, which follows from each file's size.
std::vector<GoldenStream> WithOverallBitRate(std::vector<GoldenStream> streams, const char* rate) {
  streams[0].fields["OverallBitRate"] = rate;
  return streams;
}

const std::vector<GoldenStream> kTwoPrograms = {
    {Kind::General, {{"Format", "MPEG-TS"}, {"Duration", "2021"}}},
    {Kind::Video,
     With(kAvc444, {{"ID", "256"}, {"Format", "AVC"}, {"CodecID", "27"}, {"Duration", "2000"}})},
    {Kind::Video,
     {{"ID", "258"},
      {"Format", "MPEG Video"},
      {"CodecID", "2"},
      {"FormatProfile", "Main@Main"},
      {"BitDepth", "8"},
      {"ScanType", "Progressive"},
      {"ChromaSubsampling", "4:2:0"},
      {"Width", "48"},
      {"Height", "32"},
      {"DisplayAspectRatio", "1.500"},
      {"FrameRate", "25.000"},
      {"Duration", "2000"}}},
    {Kind::Audio,
     {{"ID", "257"},
      {"Format", "AAC"},
      {"BitRateMode", "Variable"},
      {"CodecID", "15"},
      {"MuxingMode", "ADTS"},
      {"FormatProfile", "LC"},
      {"Channels", "1"},
      {"ChannelLayout", "FC"},
      {"SamplingRate", "48000"},
      {"Language", "ger"},
      {"Duration", "1834"}}},
    {Kind::Audio, With(kMonoAc3, {{"ID", "259"},
                                  {"Format", "AC-3"},
                                  {"CodecID", "129"},
                                  {"Language", "spa"},
                                  {"Duration", "1824"}})},
    {Kind::Menu, Program("4096", "10", "256 / 257", "First", "FFmpeg")},
    {Kind::Menu, Program("4097", "20", "258 / 259", "Second", "FFmpeg")},
};

const std::vector<GoldenFile>& Files() {
  static const std::vector<GoldenFile> files = {
      {"mpegts/mpeg2-mp2.ts",
       {{Kind::General,
         {{"Format", "MPEG-TS"}, {"Duration", "2010"}, {"OverallBitRate", "140673"}}},
        {Kind::Video, With(kMpeg2Video, {{"Duration", "2000"}})},
        {Kind::Audio, With(kMp2Audio, {{"ChannelLayout", "FC"}, {"Duration", "1824"}})},
        {Kind::Menu, kMpeg2Program}}},
      {"mpegts/two-programs.ts", WithOverallBitRate(kTwoPrograms, "272372")},
      // DVB signalling: AC-3 and E-AC-3 as private data named by descriptors; LATM-packed AAC.
      {"mpegts/hevc-dvb.ts",
       {{Kind::General,
         {{"Format", "MPEG-TS"}, {"Duration", "1023"}, {"OverallBitRate", "338143"}}},
        {Kind::Video, With(kAvc444, {{"ID", "256"},
                                     {"Format", "HEVC"},
                                     {"CodecID", "36"},
                                     {"FormatProfile", "Format Range@L1@Main"},
                                     {"MatrixCoefficients", "Identity"},
                                     {"ColorRange", "Full"},
                                     {"Duration", "1000"}})},
        {Kind::Audio,
         With(kMonoAc3,
              {{"ID", "257"}, {"Format", "AC-3"}, {"CodecID", "6"}, {"Duration", "928"}})},
        // E-AC-3's last packet counts one frame as AC-3's does (ffprobe: 896, no frame).
        {Kind::Audio,
         With(kMonoAc3,
              {{"ID", "258"}, {"Format", "E-AC-3"}, {"CodecID", "6"}, {"Duration", "928"}})},
        // LATM's parameters and frame time (1024 samples) from the StreamMuxConfig of a LOAS
        // frame.
        {Kind::Audio,
         {{"BitRateMode", "Variable"},
          {"ID", "259"},
          {"Format", "AAC"},
          {"CodecID", "17"},
          {"MuxingMode", "LATM"},
          {"FormatProfile", "LC"},
          {"Channels", "1"},
          {"ChannelLayout", "FC"},
          {"SamplingRate", "44100"},
          {"Duration", "766"}}},
        {Kind::Menu, Program("4096", "1", "256 / 257 / 258 / 259", "Service01", "FFmpeg")}}},
      // 192-byte packets, with the BDAV numbering of PIDs.
      {"mpegts/avc-ac3.m2ts",
       {{Kind::General,
         {{"Format", "MPEG-TS"},
          {"FormatProfile", "M2TS"},
          {"Duration", "1005"},
          {"OverallBitRate", "195630"}}},
        {Kind::Video,
         With(kAvc444,
              {{"ID", "4113"}, {"Format", "AVC"}, {"CodecID", "27"}, {"Duration", "1000"}})},
        {Kind::Audio,
         With(kMonoAc3,
              {{"ID", "4352"}, {"Format", "AC-3"}, {"CodecID", "129"}, {"Duration", "928"}})},
        {Kind::Menu, Program("256", "1", "4113 / 4352", "Service01", "FFmpeg")}}},
      // Subtitles and teletext told by descriptors (with their languages), a registration
      // descriptor, a UTF-8 service name, two streams not listed (private sections, and private
      // data without a descriptor) and a PCR that wraps around 2^33 during the file.
      {"mpegts/synthetic-pcr-wrap.ts",
       {{Kind::General, {{"Format", "MPEG-TS"}, {"Duration", "3500"}, {"OverallBitRate", "20197"}}},
        {Kind::Video, {{"ID", "256"}, {"Format", "AVC"}, {"CodecID", "27"}}},
        {Kind::Audio,
         {{"BitRateMode", "Variable"},
          {"ID", "259"},
          {"Format", "Opus"},
          {"CodecID", "6"},
          {"Language", "ita"}}},
        {Kind::Audio,
         {{"BitRateMode", "Variable"},
          {"ID", "260"},
          {"Format", "AAC"},
          {"CodecID", "15"},
          {"MuxingMode", "ADTS"},
          {"Language", "jpn"}}},
        {Kind::Text,
         {{"ID", "257"}, {"Format", "DVB Subtitle"}, {"CodecID", "6"}, {"Language", "deu"}}},
        {Kind::Text,
         {{"ID", "258"}, {"Format", "Teletext"}, {"CodecID", "6"}, {"Language", "fra"}}},
        {Kind::Menu,
         Program("4096", "1", "256 / 257 / 258 / 259 / 260 / 261 / 262", "Café TV", "Maker")}}},
      // Cut in the middle of a packet: the tables are whole, the time is what is left of it.
      {"mpegts/cut-mid-packet.ts",
       {{Kind::General, {{"Format", "MPEG-TS"}, {"Duration", "770"}, {"OverallBitRate", "118234"}}},
        {Kind::Video, With(kMpeg2Video, {{"Duration", "760"}})},
        {Kind::Audio, With(kMp2Audio, {{"ChannelLayout", "FC"}, {"Duration", "384"}})},
        {Kind::Menu, kMpeg2Program}}},
      // Every program map damaged (its CRC fails): the program, without its streams, so the
      // PCRs alone give the time (ffprobe, which finds the streams without the map: 2010).
      {"mpegts/bad-crc.ts",
       {{Kind::General,
         {{"Format", "MPEG-TS"}, {"Duration", "1920"}, {"OverallBitRate", "147267"}}},
        {Kind::Menu, With(kMpeg2Program, {{"StreamList", ""}})}}},
      // Garbage that is not a whole number of packets: found again at the next sync pair.
      {"mpegts/lost-sync.ts", WithOverallBitRate(kTwoPrograms, "276331")},
      // Two recordings joined: the second one's clock steps back to where the first one's
      // began. The time is the sum of the two (ffprobe on each part: 621 and 821 ms), where
      // ffprobe on the whole file gives 821 ms, the last part's span alone. The streams' times
      // are on two time bases, so they have no Duration (ffprobe: 800 and 746, the last part's).
      {"mpegts/splice.ts",
       {{Kind::General,
         {{"Format", "MPEG-TS"}, {"Duration", "1442"}, {"OverallBitRate", "120988"}}},
        {Kind::Video, With(kAvc444, {{"ID", "256"}, {"Format", "AVC"}, {"CodecID", "27"}})},
        {Kind::Audio,
         {{"BitRateMode", "Variable"},
          {"ID", "257"},
          {"Format", "AAC"},
          {"CodecID", "15"},
          {"MuxingMode", "ADTS"},
          {"FormatProfile", "LC"},
          {"Channels", "1"},
          {"ChannelLayout", "FC"},
          {"SamplingRate", "48000"}}},
        {Kind::Menu, Program("4096", "1", "256 / 257", "Service01", "FFmpeg")}}},
      // Subtitles and teletext with their own PES packets, timed from their first to their last
      // (ffprobe: 2000 and 2800), not taking part in the file's time, which the clock gives.
      {"mpegts/subtitles.ts",
       {{Kind::General, {{"Format", "MPEG-TS"}, {"Duration", "3000"}, {"OverallBitRate", "22560"}}},
        {Kind::Text,
         {{"ID", "257"},
          {"Format", "DVB Subtitle"},
          {"CodecID", "6"},
          {"Language", "eng"},
          {"Duration", "2000"}}},
        {Kind::Text,
         {{"ID", "258"},
          {"Format", "Teletext"},
          {"CodecID", "6"},
          {"Language", "eng"},
          {"Duration", "2800"}}},
        {Kind::Menu, Program("4096", "1", "257 / 258", "Subtitles", "Maker")}}},
      // A stream loop longer than its section (the list ends before it), a program info loop
      // longer than its section (no streams), a section longer than sections may be (ignored)
      // and a program whose map never comes.
      {"mpegts/bad-lengths.ts",
       {{Kind::General, {{"Format", "MPEG-TS"}, {"Duration", "800"}, {"OverallBitRate", "16920"}}},
        {Kind::Video, {{"ID", "256"}, {"Format", "AVC"}, {"CodecID", "27"}}},
        {Kind::Menu,
         {{"ID", "4096"},
          {"ProgramNumber", "1"},
          {"Format", "MPEG-TS program"},
          {"StreamList", "256"}}},
        {Kind::Menu, {{"ID", "4097"}, {"ProgramNumber", "2"}, {"Format", "MPEG-TS program"}}},
        {Kind::Menu, {{"ID", "4098"}, {"ProgramNumber", "3"}, {"Format", "MPEG-TS program"}}}}},
  };
  return files;
}

class MpegTsFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(MpegTsFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(MpegTs, MpegTsFixture, testing::ValuesIn(Files()), GoldenName);

// Hand-built packets for long streams that no fixture should be.
using Packet = std::vector<std::uint8_t>;

Packet Section(std::uint8_t table, std::uint16_t extension, const std::vector<std::uint8_t>& body) {
  const std::size_t length = 5 + body.size() + 4;
  Packet section = {table,
                    static_cast<std::uint8_t>(0xB0 | length >> 8),
                    static_cast<std::uint8_t>(length),
                    static_cast<std::uint8_t>(extension >> 8),
                    static_cast<std::uint8_t>(extension),
                    0xC1,
                    0,
                    0};
  section.insert(section.end(), body.begin(), body.end());
  const std::uint32_t crc = mpegts::SectionCrc(section);
  for (int shift = 24; shift >= 0; shift -= 8)
    section.push_back(static_cast<std::uint8_t>(crc >> shift));
  return section;
}

Packet PsiPacket(std::uint16_t pid, const Packet& section) {
  Packet packet = {0x47, static_cast<std::uint8_t>(0x40 | pid >> 8), static_cast<std::uint8_t>(pid),
                   0x10, 0};
  packet.insert(packet.end(), section.begin(), section.end());
  packet.resize(188, 0xFF);
  return packet;
}

Packet PcrPacket(std::uint16_t pid, std::uint64_t pcr) {
  const std::uint64_t base = pcr / 300, extension = pcr % 300;
  Packet packet = {0x47,
                   static_cast<std::uint8_t>(pid >> 8),
                   static_cast<std::uint8_t>(pid),
                   0x20,
                   183,
                   0x10,
                   static_cast<std::uint8_t>(base >> 25),
                   static_cast<std::uint8_t>(base >> 17),
                   static_cast<std::uint8_t>(base >> 9),
                   static_cast<std::uint8_t>(base >> 1),
                   static_cast<std::uint8_t>((base & 1) << 7 | 0x7E | extension >> 8),
                   static_cast<std::uint8_t>(extension)};
  packet.resize(188, 0xFF);
  return packet;
}

Packet NullPacket() {
  Packet packet = {0x47, 0x1F, 0xFF, 0x10};
  packet.resize(188, 0xFF);
  return packet;
}

// One whole PES packet of PID 0x100 holding an H.264 SPS (x264's, 1920x1080 at 25 fps).
Packet SpsPesPacket() {
  Packet packet = {0x47, 0x41, 0x00, 0x10, 0, 0, 1, 0xE0, 0, 178, 0x80, 0x00, 0x00, 0, 0, 0, 1};
  packet.insert(packet.end(), {0x67, 0x42, 0xC0, 0x28, 0xDA, 0x01, 0xE0, 0x08, 0x9F, 0x97,
                               0x01, 0x6A, 0x02, 0x02, 0x02, 0x80, 0x00, 0x00, 0x03, 0x00,
                               0x80, 0x00, 0x00, 0x19, 0x07, 0x8C, 0x19, 0x50, 0x80});
  packet.resize(188, 0);
  return packet;
}

// A stream of `size` bytes: null packets, the tables at `tablesAt`, a PCR of 10 s and two PES
// packets with the video's parameters right after them, and a PCR of 70 s in the packet
// `lastPcrFromEnd` packets before the last.
std::vector<std::uint8_t> LongStream(std::size_t size, std::size_t tablesAt,
                                     std::size_t lastPcrFromEnd = 0) {
  const Packet pat = PsiPacket(0, Section(0x00, 1, {0x00, 0x01, 0xF0, 0x00}));
  const Packet pmt =
      PsiPacket(0x1000, Section(0x02, 1, {0xE1, 0x00, 0xF0, 0x00, 0x1B, 0xE1, 0x00, 0xF0, 0x00}));
  const Packet sdt = PsiPacket(0x11, Section(0x42, 1, {0x00, 0x01, 0xFF}));
  std::vector<std::uint8_t> stream;
  const Packet null = NullPacket();
  const std::size_t packets = size / 188;
  const std::size_t tablesPacket = tablesAt / 188;
  for (std::size_t i = 0; i < packets; ++i) {
    Packet packet = null;
    if (i == tablesPacket)
      packet = sdt;
    else if (i == tablesPacket + 1)
      packet = pat;
    else if (i == tablesPacket + 2)
      packet = pmt;
    else if (i == tablesPacket + 3)
      packet = PcrPacket(0x100, 27000000ull * 10);
    else if (i == tablesPacket + 4 || i == tablesPacket + 5)
      packet = SpsPesPacket();  // the second one ends the first
    else if (i == packets - 1 - lastPcrFromEnd)
      packet = PcrPacket(0x100, 27000000ull * 70);
    stream.insert(stream.end(), packet.begin(), packet.end());
  }
  return stream;
}

struct WindowCase {
  std::size_t tablesAt;
  bool found;
};

class MpegTsWindow : public testing::TestWithParam<WindowCase> {};

// The tables are searched for in the first 512 KiB only, and the analysis of a 6 MiB stream reads
// within the budget whatever it finds.
TEST_P(MpegTsWindow, FindsTablesOnlyWithinTheStartWindow) {
  const std::vector<std::uint8_t> stream = LongStream(6u << 20, GetParam().tablesAt);
  MemorySource source(stream);
  const MediaReport report = AnalyseSource(source);
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Format"), "MPEG-TS");
  EXPECT_EQ(report.Count(Kind::Video), GetParam().found ? 1u : 0u);
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Duration"), GetParam().found ? "60000" : "");
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Width"), GetParam().found ? "1920" : "");
  EXPECT_LE(source.BytesRead(), (512u << 10) + (256u << 10));
  // Tables and the stream's first packet in the file's head leave the rest of the start window
  // unread.
  if (GetParam().tablesAt == 0) {
    EXPECT_LE(source.BytesRead(), (64u << 10) + (256u << 10));
  }
}

// A stream that the map lists but the file never carries is waited for through the start window,
// and no further.
TEST(MpegTsStartWindow, WaitsForAListedStreamNoFurtherThanTheWindow) {
  std::vector<std::uint8_t> stream = LongStream(6u << 20, 0);
  const Packet sps = SpsPesPacket();
  const Packet null = NullPacket();
  for (int i = 0; i < 2; ++i) {
    const auto at = std::search(stream.begin(), stream.end(), sps.begin(), sps.end());
    ASSERT_NE(at, stream.end());
    std::copy(null.begin(), null.end(), at);
  }
  MemorySource source(stream);
  const MediaReport report = AnalyseSource(source);
  ASSERT_EQ(report.Count(Kind::Video), 1u);
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Width"), "");
  EXPECT_GT(source.BytesRead(), 448u << 10);
  EXPECT_LE(source.BytesRead(), (512u << 10) + (256u << 10));
}

INSTANTIATE_TEST_SUITE_P(Offsets, MpegTsWindow,
                         testing::Values(WindowCase{0, true}, WindowCase{300u << 10, true},
                                         WindowCase{700u << 10, false}));

struct TailCase {
  const char* what;
  std::size_t lastPcrFromEnd;  // packets
  std::size_t zerosAfter;      // bytes of zeros after the stream, as in a preallocated file
  const char* duration;
  std::size_t maxBytesRead;
};

void PrintTo(const TailCase& c, std::ostream* out) { *out << c.what; }

class MpegTsTail : public testing::TestWithParam<TailCase> {};

// The last PCR is searched for backwards from the end, in steps, and the search stops at a step
// without any packet, so a long hole at the end costs one step.
TEST_P(MpegTsTail, FindsTheLastPcrNearTheEndOnly) {
  const TailCase& c = GetParam();
  std::vector<std::uint8_t> file = LongStream(6u << 20, 0, c.lastPcrFromEnd);
  file.resize(file.size() + c.zerosAfter, 0);
  MemorySource source(file);
  const MediaReport report = AnalyseSource(source);
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Duration"), c.duration) << c.what;
  EXPECT_LE(source.BytesRead(), c.maxBytesRead) << c.what;
}

constexpr std::size_t kHead = 64u << 10;
// Each step backwards reads 16 KiB and the rest of a packet that straddles its end.
constexpr std::size_t Steps(std::size_t n) { return n * ((16u << 10) + 187); }

INSTANTIATE_TEST_SUITE_P(
    Shapes, MpegTsTail,
    testing::Values(
        TailCase{"in the last packet", 0, 0, "60000", kHead + Steps(1)},
        TailCase{"a packet straddling two steps", 87, 0, "60000", kHead + Steps(2)},
        TailCase{"100 KiB before the end", 545, 0, "60000", kHead + Steps(7)},
        TailCase{"300 KiB before the end, past the window", 1634, 0, "", kHead + Steps(16)},
        TailCase{"a short run of zeros after it", 0, 8u << 10, "60000", kHead + Steps(1)},
        TailCase{"a hole longer than a step after it", 0, 40u << 10, "", kHead + Steps(1)}),
    [](const testing::TestParamInfo<TailCase>& tail) {
      return "Case" + std::to_string(tail.index);
    });

// LATM carries its configuration every few frames (every 20th, from ffmpeg), seldom in the one
// that begins a PES packet: with the fixture's first PES packet of it made null packets, the
// configuration comes in the middle of the next two, and gives the parameters and the frame's
// time from there (ffprobe on the same bytes: 394 ms).
TEST(MpegTsLatm, ReadsTheConfigurationWithinAPesPacket) {
  std::string file = ReadFixture("mpegts/hevc-dvb.ts");
  ASSERT_EQ(file.size() % 188, 0u);
  int pesStarts = 0;
  for (std::size_t at = 0; at < file.size(); at += 188) {
    auto* packet = reinterpret_cast<std::uint8_t*>(file.data() + at);
    if (((packet[1] & 0x1F) << 8 | packet[2]) != 259) continue;
    if ((packet[1] & 0x40) != 0) ++pesStarts;
    if (pesStarts == 1) {
      packet[1] = 0x1F;
      packet[2] = 0xFF;
    }
  }
  MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
  const MediaReport report = AnalyseSource(source);
  ASSERT_EQ(FieldOf(report, Kind::Audio, 2, "MuxingMode"), "LATM");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 2, "SamplingRate"), "44100");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 2, "Channels"), "1");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 2, "Duration"), "394");
}

// ---------------------------------------------------------------------------------------------
// Parameters past the start window: a recording that starts between key frames, at a rate where
// the first key frame comes after the first 512 KiB.

constexpr std::size_t kStartWindow = 512u << 10;
constexpr std::size_t kStartStep = 64u << 10;
constexpr std::size_t kSearchWindow = 4u << 20;
// The end of the file read backwards when no PCR is near it: 16 steps, each with a packet's
// overlap.
constexpr std::size_t kWholeEndRead = (256u << 10) + 16 * 192;

struct LateParametersCase {
  const char* fixture;
  std::size_t packetSize;
  std::uint16_t videoPid;
  // The start of a frame without parameter sets: a picture header and its first slice (MPEG-2),
  // an access unit delimiter and a slice of a non-key frame (H.264, HEVC).
  std::vector<std::uint8_t> frameStart;
};

void PrintTo(const LateParametersCase& c, std::ostream* out) { *out << c.fixture; }

const LateParametersCase kLateParameters[] = {
    {"mpegts/mpeg2-mp2.ts", 188, 256, {0, 0, 1, 0x00, 0x00, 0x5F, 0xFF, 0xF8, 0, 0, 1, 0x01, 0x12}},
    {"mpegts/avc-ac3.m2ts", 192, 4113, {0, 0, 0, 1, 0x09, 0x30, 0, 0, 1, 0x21, 0x9A, 0x12}},
    {"mpegts/hevc-dvb.ts", 188, 256, {0, 0, 0, 1, 0x46, 0x01, 0x50, 0, 0, 1, 0x02, 0x01, 0xD0}},
};

// The fixture with `frames` PES packets of its video PID in front of that PID's first one, each
// `packetsPerFrame` TS packets long, starting with `frameStart` and without a time stamp, then
// `nullsAfter` null packets at the end.
std::vector<std::uint8_t> FramesInFront(const LateParametersCase& c, std::size_t frames,
                                        std::size_t packetsPerFrame, std::size_t nullsAfter) {
  const std::string plain = ReadFixture(c.fixture);
  const std::size_t prefix = c.packetSize - 188;
  std::size_t firstVideo = plain.size();
  for (std::size_t at = 0; at + c.packetSize <= plain.size(); at += c.packetSize) {
    const auto* packet = reinterpret_cast<const std::uint8_t*>(plain.data() + at + prefix);
    if (packet[0] == 0x47 && (packet[1] & 0x40) != 0 &&
        ((packet[1] & 0x1F) << 8 | packet[2]) == c.videoPid) {
      firstVideo = at;
      break;
    }
  }
  EXPECT_LT(firstVideo, plain.size()) << c.fixture << ": no PES packet of PID " << c.videoPid;
  std::vector<std::uint8_t> pes = {0, 0, 1, 0xE0, 0, 0, 0x80, 0x00, 0x00};
  pes.insert(pes.end(), c.frameStart.begin(), c.frameStart.end());
  pes.resize(packetsPerFrame * 184, 0x55);  // no start code in the rest of the slice
  std::vector<std::uint8_t> file(plain.begin(),
                                 plain.begin() + static_cast<std::ptrdiff_t>(firstVideo));
  std::uint8_t continuity = 0;
  for (std::size_t frame = 0; frame < frames; ++frame)
    for (std::size_t i = 0; i < packetsPerFrame; ++i) {
      file.insert(file.end(), prefix, 0);
      file.insert(file.end(),
                  {0x47, static_cast<std::uint8_t>((i == 0 ? 0x40 : 0) | c.videoPid >> 8),
                   static_cast<std::uint8_t>(c.videoPid),
                   static_cast<std::uint8_t>(0x10 | (continuity++ & 0xF))});
      file.insert(file.end(), pes.begin() + static_cast<std::ptrdiff_t>(i * 184),
                  pes.begin() + static_cast<std::ptrdiff_t>((i + 1) * 184));
    }
  file.insert(file.end(), plain.begin() + static_cast<std::ptrdiff_t>(firstVideo), plain.end());
  const Packet null = NullPacket();
  for (std::size_t i = 0; i < nullsAfter; ++i) {
    file.insert(file.end(), prefix, 0);
    file.insert(file.end(), null.begin(), null.end());
  }
  return file;
}

class MpegTsLateParameters : public testing::TestWithParam<LateParametersCase> {};

// Ten frames of 60 KB (12 Mbit/s at 25 fps) before the first key frame: its parameters are read
// as in the plain file, and the start is read no further than the step that holds them.
TEST_P(MpegTsLateParameters, AreSearchedForPastTheStartWindow) {
  const LateParametersCase& c = GetParam();
  const MediaReport plain = AnalyseFixture(c.fixture);
  const std::size_t nulls = (2u << 20) / c.packetSize;
  const std::vector<std::uint8_t> file = FramesInFront(c, 10, 320, nulls);
  const std::size_t parametersEnd = file.size() - nulls * c.packetSize;
  ASSERT_GT(parametersEnd - ReadFixture(c.fixture).size(), kStartWindow);
  MemorySource source(file);
  const MediaReport report = AnalyseSource(source);
  ASSERT_EQ(report.Count(Kind::Video), 1u);
  for (const char* field :
       {"Width", "Height", "FrameRate", "FormatProfile", "ChromaSubsampling", "BitDepth"}) {
    ASSERT_FALSE(FieldOf(plain, Kind::Video, 0, field).empty()) << field;
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, field), FieldOf(plain, Kind::Video, 0, field))
        << field;
  }
  EXPECT_EQ(report.Count(Kind::Audio), plain.Count(Kind::Audio));
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "SamplingRate"),
            FieldOf(plain, Kind::Audio, 0, "SamplingRate"));
  EXPECT_LE(source.BytesRead(), parametersEnd + kStartStep + kWholeEndRead);
}

// A video stream whose parameters do not come in the first 4 MiB (in fewer PES packets than the
// 64 a stream is given): searched that far, and listed without them.
TEST_P(MpegTsLateParameters, AreGivenUpAfterTheSearchWindow) {
  const LateParametersCase& c = GetParam();
  const std::vector<std::uint8_t> file = FramesInFront(c, 40, 700, 0);
  ASSERT_GT(file.size(), kSearchWindow + kWholeEndRead);
  MemorySource source(file);
  const MediaReport report = AnalyseSource(source);
  ASSERT_EQ(report.Count(Kind::Video), 1u);
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "ID"), std::to_string(c.videoPid));
  EXPECT_FALSE(FieldOf(report, Kind::Video, 0, "Format").empty());
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Width"), "");
  EXPECT_EQ(report.Count(Kind::Audio), AnalyseFixture(c.fixture).Count(Kind::Audio));
  EXPECT_LE(source.BytesRead(), kSearchWindow + kWholeEndRead);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MpegTsLateParameters, testing::ValuesIn(kLateParameters),
                         [](const testing::TestParamInfo<LateParametersCase>& c) {
                           return "Case" + std::to_string(c.index);
                         });

// A stream that starts later than the others, within the start window: the fixture with every
// packet of its audio PID moved behind 400 KB of null packets (a muxer at a high rate puts the
// first audio frame that far in). The audio is read as in the plain file, and the start no
// further than the step that holds its first packet.
TEST(MpegTsStartWindow, WaitsForAStreamThatStartsLate) {
  const char* const fixture = "mpegts/mpeg2-mp2.ts";
  constexpr std::uint16_t kAudioPid = 0x101;
  const std::string plain = ReadFixture(fixture);
  std::vector<std::uint8_t> file;
  std::vector<std::uint8_t> audio;
  for (std::size_t at = 0; at + 188 <= plain.size(); at += 188) {
    const auto* packet = reinterpret_cast<const std::uint8_t*>(plain.data() + at);
    const bool isAudio = ((packet[1] & 0x1F) << 8 | packet[2]) == kAudioPid;
    (isAudio ? audio : file).insert((isAudio ? audio : file).end(), packet, packet + 188);
  }
  ASSERT_FALSE(audio.empty());
  const Packet null = NullPacket();
  while (file.size() < (400u << 10)) file.insert(file.end(), null.begin(), null.end());
  const std::size_t audioAt = file.size();
  file.insert(file.end(), audio.begin(), audio.end());
  for (int i = 0; i < 2000; ++i) file.insert(file.end(), null.begin(), null.end());

  const MediaReport expected = AnalyseFixture(fixture);
  MemorySource source(file);
  const MediaReport report = AnalyseSource(source);
  ASSERT_EQ(report.Count(Kind::Audio), 1u);
  for (const char* field : {"Format", "Channels", "SamplingRate", "BitRate"}) {
    ASSERT_FALSE(FieldOf(expected, Kind::Audio, 0, field).empty()) << field;
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, field), FieldOf(expected, Kind::Audio, 0, field))
        << field;
  }
  EXPECT_LE(source.BytesRead(), audioAt + kStartStep + kWholeEndRead);
}

// ---------------------------------------------------------------------------------------------
// Clock segments: PCRs that step back or are flagged discontinuous start a new segment.

constexpr std::uint64_t kTicksPerSecond = 27000000;
constexpr std::uint64_t kWrap = (1ull << 33) * 300;

struct ClockMark {
  std::uint64_t ticks;
  bool discontinuity = false;
  bool flagOnly = false;  // the discontinuity flag in an adaptation field without a PCR
};

// A stream of `packets` packets: the tables, then null packets, with the PCR that `clockAt`
// gives (if any) in place of packet i.
template <typename ClockAt>
std::vector<std::uint8_t> ClockedStream(std::size_t packets, ClockAt clockAt) {
  std::vector<std::uint8_t> stream = LongStream(4 * 188, 0);
  stream.resize(3 * 188);  // SDT, PAT and PMT
  const Packet null = NullPacket();
  for (std::size_t i = 3; i < packets; ++i) {
    Packet packet = null;
    if (const std::optional<ClockMark> mark = clockAt(i)) {
      packet = PcrPacket(0x100, mark->ticks);
      if (mark->discontinuity) packet[5] |= 0x80;
      if (mark->flagOnly) packet[5] = 0x80;
    }
    stream.insert(stream.end(), packet.begin(), packet.end());
  }
  return stream;
}

struct ClockCase {
  const char* what;
  std::vector<std::uint8_t> stream;
  std::uint64_t durationMs;
  std::uint64_t tolerance;  // ms; for a time estimated over the part of the file not read
};

void PrintTo(const ClockCase& c, std::ostream* out) { *out << c.what; }

std::vector<ClockCase> ClockCases() {
  // Short streams, read whole: a PCR every 10 packets, one second apart.
  const auto every10 = [](std::uint64_t (*seconds)(std::size_t), bool (*flag)(std::size_t)) {
    return [=](std::size_t i) -> std::optional<ClockMark> {
      if (i % 10 != 0) return std::nullopt;
      return ClockMark{(seconds(i / 10) * kTicksPerSecond) % kWrap, flag(i / 10)};
    };
  };
  const auto never = [](std::size_t) { return false; };
  // Long streams (6 MiB, the middle not read): a PCR every 20 packets, 1 ms a packet.
  constexpr std::size_t kLong = (6u << 20) / 188;
  const auto longClock = [](std::uint64_t (*base)(std::size_t)) {
    return [=](std::size_t i) -> std::optional<ClockMark> {
      if (i % 20 != 0) return std::nullopt;
      return ClockMark{(base(i) + i * (kTicksPerSecond / 1000)) % kWrap};
    };
  };
  const std::uint64_t lastLongPcr = (kLong - 1) / 20 * 20;
  return {
      {"a splice back to an earlier time: two segments",
       ClockedStream(
           100, every10([](std::size_t n) -> std::uint64_t { return n < 5 ? 72000 + n : 5 + n; },
                        never)),
       3000 + 4000, 0},
      {"a flagged discontinuity forward: two segments",
       ClockedStream(
           100, every10([](std::size_t n) -> std::uint64_t { return n < 5 ? 10 + n : 500 + n; },
                        [](std::size_t n) { return n == 5; })),
       3000 + 4000, 0},
      {"a splice back that is also flagged: one new segment, not two",
       ClockedStream(
           100, every10([](std::size_t n) -> std::uint64_t { return n < 5 ? 72000 + n : 5 + n; },
                        [](std::size_t n) { return n == 5; })),
       3000 + 4000, 0},
      {"a discontinuity flagged in a packet without a PCR: the next PCR starts anew",
       ClockedStream(100,
                     [](std::size_t i) -> std::optional<ClockMark> {
                       if (i == 45) return ClockMark{0, false, true};
                       if (i % 10 != 0) return std::nullopt;
                       const std::uint64_t n = i / 10;
                       return ClockMark{(n < 5 ? 10 + n : 500 + n) * kTicksPerSecond};
                     }),
       3000 + 4000, 0},
      {"a jump forward without a flag: one segment, the jump included",
       ClockedStream(
           100,
           every10([](std::size_t n) -> std::uint64_t { return n < 5 ? 10 + n : 500 + n; }, never)),
       3000 + 491000 + 4000, 0},
      {"a wrap of the clock: one segment",
       ClockedStream(
           100,
           every10([](std::size_t n) -> std::uint64_t { return kWrap / kTicksPerSecond - 4 + n; },
                   never)),
       8000, 0},
      {"a splice in the part not read: the time there from the byte rate",
       ClockedStream(kLong, longClock([](std::size_t i) -> std::uint64_t {
                       return i < kLong / 2 ? 70000 * kTicksPerSecond : 100 * kTicksPerSecond;
                     })),
       lastLongPcr - 20, 2},
      {"a wrap in the part not read: one segment",
       ClockedStream(kLong, longClock([](std::size_t) -> std::uint64_t {
                       return kWrap - 10 * kTicksPerSecond;
                     })),
       lastLongPcr - 20, 0},
  };
}

class MpegTsClock : public testing::TestWithParam<ClockCase> {};

TEST_P(MpegTsClock, DurationIsTheSumOfTheClockSegments) {
  const ClockCase& c = GetParam();
  MemorySource source(c.stream);
  const MediaReport report = AnalyseSource(source);
  const std::string duration = FieldOf(report, Kind::General, 0, "Duration");
  ASSERT_FALSE(duration.empty());
  const double ms = std::stod(duration);
  EXPECT_NEAR(ms, static_cast<double>(c.durationMs), static_cast<double>(c.tolerance));
}

INSTANTIATE_TEST_SUITE_P(Shapes, MpegTsClock, testing::ValuesIn(ClockCases()),
                         [](const testing::TestParamInfo<ClockCase>& clock) {
                           return "Case" + std::to_string(clock.index);
                         });

// ---------------------------------------------------------------------------------------------
// Per-stream durations: the span of the stream's own frames, given only on one time base.

// A PES packet that starts a frame shown at `pts`, of the video stream unless told otherwise.
Packet PesPacket(std::uint64_t pts, std::uint16_t pid = 0x100, std::uint8_t streamId = 0xE0) {
  pts &= mpegts::kPtsWrap - 1;
  Packet packet = {0x47,
                   static_cast<std::uint8_t>(0x40 | pid >> 8),
                   static_cast<std::uint8_t>(pid),
                   0x10,
                   0,
                   0,
                   1,
                   streamId,
                   0,
                   0,
                   0x80,
                   0x80,
                   5,
                   static_cast<std::uint8_t>(0x21 | (pts >> 29 & 0x0E)),
                   static_cast<std::uint8_t>(pts >> 22),
                   static_cast<std::uint8_t>(pts >> 14 | 1),
                   static_cast<std::uint8_t>(pts >> 7),
                   static_cast<std::uint8_t>(pts << 1 | 1)};
  packet.resize(188, 0xFF);
  return packet;
}

struct StreamDurationCase {
  const char* what;
  std::uint64_t (*base)(std::size_t);  // the clock at packet i, less i ms (27 MHz)
  std::size_t framesUntil;             // the packet after the last one a frame may start in
  bool timed;                          // the stream's Duration is given
};

void PrintTo(const StreamDurationCase& c, std::ostream* out) { *out << c.what; }

class MpegTsStreamDuration : public testing::TestWithParam<StreamDurationCase> {};

// A 6 MiB stream (its middle not read), 1 ms a packet: a PCR every 20 packets and a frame every
// 40 (40 ms), shown 300 ms after it is sent. Its Duration runs from its first frame to the end of
// its last one, as the frames' shortest step gives it, when the clock runs on one time base.
TEST_P(MpegTsStreamDuration, IsTheSpanOfItsFramesOnOneTimeBase) {
  const StreamDurationCase& c = GetParam();
  constexpr std::size_t kPackets = (6u << 20) / 188;
  const auto clock = [&](std::size_t i) { return (c.base(i) + i * 27000) % kWrap; };
  std::vector<std::uint8_t> stream = ClockedStream(kPackets, [&](std::size_t i) {
    return i % 20 == 0 ? std::optional<ClockMark>(ClockMark{clock(i)}) : std::nullopt;
  });
  std::size_t lastFrame = 0;
  for (std::size_t i = 10; i < std::min(kPackets, c.framesUntil); i += 40) {
    const Packet pes = PesPacket(clock(i) / 300 + 27000);
    std::copy(pes.begin(), pes.end(), stream.begin() + static_cast<std::ptrdiff_t>(i * 188));
    lastFrame = i;
  }
  MemorySource source(stream);
  const MediaReport report = AnalyseSource(source);
  EXPECT_FALSE(FieldOf(report, Kind::General, 0, "Duration").empty());
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Duration"),
            c.timed ? std::to_string(lastFrame - 10 + 40) : "");
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MpegTsStreamDuration,
    testing::Values(
        StreamDurationCase{"one time base", [](std::size_t) -> std::uint64_t { return 0; },
                           SIZE_MAX, true},
        StreamDurationCase{
            "a wrap of the clock in the part not read",
            [](std::size_t) -> std::uint64_t { return kWrap - 10 * kTicksPerSecond; }, SIZE_MAX,
            true},
        StreamDurationCase{"a splice in the part not read",
                           [](std::size_t i) -> std::uint64_t {
                             return i < 16000 ? 70000 * kTicksPerSecond : 100 * kTicksPerSecond;
                           },
                           SIZE_MAX, false},
        StreamDurationCase{"the stream's frames end before the part read at the end",
                           [](std::size_t) -> std::uint64_t { return 0; }, 16000, false}),
    [](const testing::TestParamInfo<StreamDurationCase>& c) {
      return "Case" + std::to_string(c.index);
    });

struct SubtitleTailCase {
  const char* what;
  std::size_t lastPageFromEnd;  // packets
  bool timed;
  std::size_t steps;  // read backwards from the end: up to the one with the last page
};

void PrintTo(const SubtitleTailCase& c, std::ostream* out) { *out << c.what; }

class MpegTsSubtitleDuration : public testing::TestWithParam<SubtitleTailCase> {};

// A 6 MiB stream, 1 ms a packet with a PCR every 20, and DVB subtitles with a page every second
// from the start: the end window is read back to the last page, and the stream's Duration runs
// from its first page to its last when that is in the window (ffprobe does the same, on a file
// forged alike).
TEST_P(MpegTsSubtitleDuration, RunsToTheLastPageInTheEndWindow) {
  const SubtitleTailCase& c = GetParam();
  constexpr std::size_t kPackets = (6u << 20) / 188;
  std::vector<std::uint8_t> stream = ClockedStream(kPackets, [](std::size_t i) {
    return i % 20 == 0 ? std::optional<ClockMark>(ClockMark{i * 27000}) : std::nullopt;
  });
  const Packet pmt =
      PsiPacket(0x1000, Section(0x02, 1,
                                {0xE1, 0x00, 0xF0, 0x00, 0x06, 0xE1, 0x01, 0xF0, 0x0A, 0x59, 0x08,
                                 'e', 'n', 'g', 0x10, 0x00, 0x01, 0x00, 0x01}));
  std::copy(pmt.begin(), pmt.end(), stream.begin() + 2 * 188);
  // Pages between the PCRs, the last one `lastPageFromEnd` packets or a few more from the end.
  const std::size_t lastPage = (kPackets - c.lastPageFromEnd) / 20 * 20 - 10;
  std::vector<std::size_t> pages;
  for (std::size_t i = 110; i < lastPage; i += 1000) pages.push_back(i);
  pages.push_back(lastPage);
  for (const std::size_t i : pages) {
    const Packet pes = PesPacket(i * 90 + 27000, 0x101, 0xBD);
    std::copy(pes.begin(), pes.end(), stream.begin() + static_cast<std::ptrdiff_t>(i * 188));
  }
  MemorySource source(stream);
  const MediaReport report = AnalyseSource(source);
  ASSERT_EQ(FieldOf(report, Kind::Text, 0, "Format"), "DVB Subtitle");
  EXPECT_EQ(FieldOf(report, Kind::Text, 0, "Duration"),
            c.timed ? std::to_string(lastPage - 110) : "");
  EXPECT_LE(source.BytesRead(), kHead + Steps(c.steps));
}

INSTANTIATE_TEST_SUITE_P(Shapes, MpegTsSubtitleDuration,
                         testing::Values(SubtitleTailCase{"in the last step", 30, true, 1},
                                         SubtitleTailCase{"225 KiB before the end", 1200, true, 14},
                                         SubtitleTailCase{"past the end window", 1500, false, 16}),
                         [](const testing::TestParamInfo<SubtitleTailCase>& c) {
                           return "Case" + std::to_string(c.index);
                         });

// One frame's time (90 kHz) from the header at the start of a PES payload, for each audio
// syntax a transport stream carries; what is no frame header gives none.
TEST(MpegTsTiming, AudioFrameTicksFromEachFrameHeader) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> header;
    std::optional<std::uint64_t> ticks;
  } cases[] = {
      {"ADTS AAC, 48 kHz, one raw block", {0xFF, 0xF1, 0x4C, 0x80, 0x2E, 0x7F, 0xFC}, 1920},
      {"ADTS AAC, two raw blocks", {0xFF, 0xF1, 0x4C, 0x80, 0x2E, 0x7F, 0xFD}, 3840},
      {"MPEG-1 Layer II, 48 kHz", {0xFF, 0xFD, 0xA4, 0x04}, 2160},
      {"AC-3, 48 kHz", {0x0B, 0x77, 0x00, 0x00, 0x00, 0x40}, 2880},
      {"E-AC-3, three blocks at 48 kHz", {0x0B, 0x77, 0x01, 0x7F, 0x24, 0x80}, 1440},
      {"E-AC-3, reduced rate 24 kHz", {0x0B, 0x77, 0x01, 0x7F, 0xC4, 0x80}, 5760},
      {"DTS core, 16 blocks at 48 kHz",
       {0x7F, 0xFE, 0x80, 0x01, 0xFC, 0x3C, 0x3F, 0xF0, 0xB4},
       960},
      {"DTS core cut short", {0x7F, 0xFE, 0x80, 0x01, 0xFC}, std::nullopt},
      {"AC-3 with a reserved rate", {0x0B, 0x77, 0x00, 0x00, 0xC0, 0x40}, std::nullopt},
      // LOAS frames: the time of an AudioMuxElement from the first one that carries its
      // StreamMuxConfig, the frames before it stepped over.
      {"LATM, LC at 44.1 kHz", {0x56, 0xE0, 0x06, 0x20, 0x00, 0x12, 0x08, 0x1F, 0xE0}, 2089},
      {"LATM, after a frame without the configuration",
       {0x56, 0xE0, 0x02, 0x80, 0x00, 0x56, 0xE0, 0x06, 0x20, 0x00, 0x12, 0x08, 0x1F, 0xE0},
       2089},
      {"LATM, 960-sample frames at 48 kHz",
       {0x56, 0xE0, 0x06, 0x20, 0x00, 0x11, 0x8C, 0x1F, 0xE0},
       1800},
      {"LATM, explicit SBR: the 24 kHz core's frame",
       {0x56, 0xE0, 0x07, 0x20, 0x00, 0x2B, 0x11, 0x88, 0x0F, 0xF0},
       3840},
      {"LATM, two sub-frames", {0x56, 0xE0, 0x06, 0x20, 0x80, 0x12, 0x08, 0x1F, 0xE0}, 4179},
      {"LATM, audioMuxVersion 1",
       {0x56, 0xE0, 0x08, 0x47, 0xFC, 0x00, 0x00, 0x80, 0x90, 0x40, 0xFF},
       2089},
      {"LATM, no frame with the configuration", {0x56, 0xE0, 0x02, 0x80, 0x00}, std::nullopt},
      {"LATM, the configuration cut short", {0x56, 0xE0, 0x06, 0x20, 0x00, 0x12}, std::nullopt},
      {"no sync word", {0x00, 0x00, 0x01, 0xE0, 0x00, 0x00}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(mpegts::AudioFrameTicks(c.header), c.ticks) << c.what;
}

TEST(MpegTsTiming, PtsDistanceTakesTheShortWayRoundTheWrap) {
  EXPECT_EQ(mpegts::PtsDistance(mpegts::kPtsWrap - 900, 100), 1000);
  EXPECT_EQ(mpegts::PtsDistance(100, mpegts::kPtsWrap - 900), -1000);
  EXPECT_EQ(mpegts::PtsDistance(90000, 45000), -45000);
  EXPECT_EQ(mpegts::PtsDistance(7, 7), 0);
}

TEST(MpegTsPsi, SectionCrcIsZeroForAnIntactSectionOnly) {
  Packet section = Section(0x00, 7, {0x00, 0x01, 0xE1, 0x00});
  EXPECT_EQ(mpegts::SectionCrc(section), 0u);
  section[5] ^= 0x20;
  EXPECT_NE(mpegts::SectionCrc(section), 0u);
}

// The stream_type table that transport and program streams share: ISO/IEC 13818-1's types, AAC
// told apart by its transport (ADTS for 0x0F, LATM for 0x11), PES private data by its
// descriptors, and the user-private range read as Blu-ray's or ATSC's.
TEST(MpegStreamTypes, NameTheFormatsOfBothSystems) {
  struct Case {
    std::uint8_t type;
    std::vector<std::uint8_t> descriptors;
    bool bluRay;
    Kind kind;
    std::string_view format, version, muxing;
  };
  const std::vector<std::uint8_t> ac3Descriptor = {0x6A, 0x01, 0x00};
  const std::vector<std::uint8_t> cutDescriptor = {0x6A, 0x05, 0x00};
  const std::vector<Case> cases = {
      {0x01, {}, false, Kind::Video, "MPEG Video", "Version 1", ""},
      {0x02, {}, false, Kind::Video, "MPEG Video", "Version 2", ""},
      {0x03, {}, false, Kind::Audio, "MPEG Audio", "Version 1", ""},
      {0x04, {}, false, Kind::Audio, "MPEG Audio", "Version 2", ""},
      {0x0F, {}, false, Kind::Audio, "AAC", "", "ADTS"},
      {0x11, {}, false, Kind::Audio, "AAC", "", "LATM"},
      {0x1B, {}, false, Kind::Video, "AVC", "", ""},
      {0x24, {}, false, Kind::Video, "HEVC", "", ""},
      {0x06, ac3Descriptor, false, Kind::Audio, "AC-3", "", ""},
      {0x06, cutDescriptor, false, Kind::General, "", "", ""},
      {0x06, {}, false, Kind::General, "", "", ""},
      {0x05, {}, false, Kind::General, "", "", ""},  // private sections carry no stream
      {0x81, {}, false, Kind::Audio, "AC-3", "", ""},
      {0x81, {}, true, Kind::Audio, "AC-3", "", ""},
      {0x87, {}, false, Kind::Audio, "E-AC-3", "", ""},
      {0x80, {}, true, Kind::Audio, "PCM", "", ""},
      {0x80, {}, false, Kind::General, "", "", ""},
      {0xEA, {}, false, Kind::Video, "VC-1", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int{c.type} << (c.bluRay ? " (Blu-ray)" : ""));
    const mpeg::StreamFormat format = mpeg::StreamTypeFormat(c.type, c.descriptors, c.bluRay);
    EXPECT_EQ(format.kind, c.kind);
    EXPECT_EQ(format.format, c.format);
    EXPECT_EQ(format.version, c.version);
    EXPECT_EQ(format.muxing, c.muxing);
  }
}

}  // namespace
}  // namespace vxa::test
