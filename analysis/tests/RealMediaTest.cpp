// RealMedia and RealAudio: golden tables of the fixtures ffmpeg writes (make-real.sh), values
// cross-checked with ffprobe -show_format -show_streams and exiftool (PROP's and MDPR's average
// bit rates and durations as exiftool lists them; ffprobe's format bit rate is the file's size
// over its duration instead), standalone RealAudio files built from their layout (versions 3, 4
// and 5; ffprobe reads these the same), and damaged files with what stays readable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuiltBytes.h"
#include "ContainerGolden.h"

namespace vxa::test {
namespace {

const FieldMap kRa144 = {
    {"Format", "RealAudio 14.4"}, {"CodecID", "lpcJ"}, {"ID", "1"},        {"Channels", "1"},
    {"SamplingRate", "8000"},     {"BitDepth", "16"},  {"BitRate", "8000"}};
const FieldMap kRv10General = {{"Format", "RealMedia"},      {"Duration", "300"},
                               {"OverallBitRate", "208000"}, {"Title", "Rm Title"},
                               {"Performer", "Rm Author"},   {"Copyright", "Rm Copyright"},
                               {"Comment", "Rm Comment"}};
const FieldMap kRv10 = {{"Format", "RealVideo 1"}, {"CodecID", "RV10"}, {"ID", "0"},
                        {"Width", "64"},           {"Height", "48"},    {"FrameRate", "10.000"},
                        {"BitRate", "200000"},     {"Duration", "300"}};

std::vector<GoldenFile> Files() {
  return {
      // CONT's four texts; the audio stream's MDPR states no duration (ffprobe: 0).
      {"real/rv10-ra144.rm",
       {{Kind::General, kRv10General}, {Kind::Video, kRv10}, {Kind::Audio, kRa144}}},
      // AC-3 as "dnet", its own duration longer than the video's (ffprobe: 0.224 s and 0.2 s).
      {"real/rv20-ac3.rmvb",
       {{Kind::General,
         {{"Format", "RealMedia"}, {"Duration", "224"}, {"OverallBitRate", "296000"}}},
        {Kind::Video,
         {{"Format", "RealVideo 2"},
          {"CodecID", "RV20"},
          {"ID", "0"},
          {"Width", "96"},
          {"Height", "64"},
          {"FrameRate", "15.000"},
          {"BitRate", "200000"},
          {"Duration", "200"}}},
        {Kind::Audio,
         {{"Format", "AC-3"},
          {"CodecID", "dnet"},
          {"ID", "1"},
          {"Channels", "2"},
          {"SamplingRate", "48000"},
          {"BitDepth", "16"},
          {"BitRate", "96000"},
          {"Duration", "224"}}}}},
      // ffmpeg writes a zero duration when there is no video: none is given (ffprobe: N/A).
      {"real/audio-only.rm",
       {{Kind::General, {{"Format", "RealMedia"}, {"OverallBitRate", "8000"}}},
        {Kind::Audio, With(kRa144, {{"ID", "0"}})}}},
  };
}

class RealMediaFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(RealMediaFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(RealMedia, RealMediaFixture, testing::ValuesIn(Files()), GoldenName);

std::vector<std::uint8_t> FixtureBytes(const char* name) {
  const std::string text = ReadFixture(name);
  return {text.begin(), text.end()};
}

// The offset of the first chunk of that FourCC in a fixture.
std::size_t ChunkAt(const std::vector<std::uint8_t>& file, std::string_view id) {
  const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  return text.find(id);
}

void PutU32(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file.at(at + i) = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

TEST(RealMediaDamage, AChunkSizeOfZeroEndsTheChainAtThatChunk) {
  std::vector<std::uint8_t> file = FixtureBytes("real/rv10-ra144.rm");
  PutU32(file, ChunkAt(file, "CONT") + 4, 0);
  // PROP stands; CONT and the streams behind it are not reached.
  ExpectReport(AnalyseBytes(file),
               {{Kind::General,
                 {{"Format", "RealMedia"}, {"Duration", "300"}, {"OverallBitRate", "208000"}}}});
}

TEST(RealMediaDamage, ASizePastTheFileKeepsWhatTheChunkHolds) {
  std::vector<std::uint8_t> file = FixtureBytes("real/rv10-ra144.rm");
  const std::size_t first = ChunkAt(file, "MDPR");
  PutU32(file, first + 4, 0xFFFFFFF0u);
  // The video's MDPR is read whole; the chain cannot go on past it.
  ExpectReport(AnalyseBytes(file), {{Kind::General, kRv10General}, {Kind::Video, kRv10}});
}

TEST(RealMediaDamage, ACutHeaderGivesTheChunksBeforeIt) {
  std::vector<std::uint8_t> file = FixtureBytes("real/rv10-ra144.rm");
  file.resize(ChunkAt(file, "MDPR") + 30);
  ExpectReport(AnalyseBytes(file), {{Kind::General, kRv10General}});
}

TEST(RealMediaDamage, ACodecDataLengthPastTheChunkReadsWhatTheChunkHolds) {
  std::vector<std::uint8_t> file = FixtureBytes("real/rv10-ra144.rm");
  const std::size_t video = ChunkAt(file, "VIDO");
  PutU32(file, video - 8, 0x7FFFFFFF);  // the type-specific data's length, before VIDO's size
  const MediaReport report = AnalyseBytes(file);
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Width"), "64");  // what the chunk holds is read
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "CodecID"), "lpcJ");
}

// Standalone RealAudio files, from the layout RealNetworks' players read.
Bytes8 Text8(Bytes8 bytes, std::string_view text) {
  bytes.Be(text.size(), 1).Text(text);
  return bytes;
}

std::vector<std::uint8_t> Version3(std::uint16_t headerSizeChange = 0) {
  Bytes8 body;
  body.Zeros(8).Be(60000, 2).Be(3000, 4);
  for (const char* text : {"Ra3 Title", "Ra3 Author", "Ra3 Copyright", "Ra3 Comment"})
    body = Text8(body, text);
  body.Be(1, 1);
  body = Text8(body, "lpcJ");
  Bytes8 file;
  file.Text(".ra\xFD").Be(3, 2).Be(body.data.size() + headerSizeChange, 2);
  file.data.insert(file.data.end(), body.data.begin(), body.data.end());
  return file.Zeros(3000).data;
}

// Versions 4 and 5 share the fields up to the packet sizes; 5 has three more words before the
// rate and four-byte codec names.
std::vector<std::uint8_t> Version4Or5(unsigned version, std::string_view fourCc,
                                      std::uint32_t audioBytes) {
  Bytes8 file;
  file.Text(".ra\xFD").Be(version, 2).Zeros(2).Text(version == 4 ? ".ra4" : ".ra5");
  file.Be(0, 4).Be(version, 2).Be(0x4E, 4).Be(4, 2).Be(348, 4);
  file.Be(audioBytes, 4).Be(299743, 4).Be(0, 4).Be(1, 2).Be(348, 2).Be(0, 2).Be(0, 2);
  if (version == 5) file.Be(0, 2).Be(44100, 2).Be(0, 2);
  file.Be(version == 4 ? 22050 : 44100, 2).Be(0, 2).Be(16, 2).Be(version == 4 ? 1 : 2, 2);
  if (version == 5) {
    file.Text("Int0").Text(fourCc).Zeros(8);
  } else {
    file = Text8(Text8(file, "Int0"), fourCc);
    file.Zeros(3);
    for (const char* text : {"Ra4 Title", "Ra4 Author", "", "Ra4 Comment"})
      file = Text8(file, text);
  }
  return file.Zeros(2000).data;
}

const FieldMap kRa3General = {{"Format", "RealAudio"},     {"Duration", "3000"},
                              {"OverallBitRate", "8200"},  {"Title", "Ra3 Title"},
                              {"Performer", "Ra3 Author"}, {"Copyright", "Ra3 Copyright"},
                              {"Comment", "Ra3 Comment"}};
const FieldMap kRa3 = {{"Format", "RealAudio 14.4"}, {"CodecID", "lpcJ"}, {"Channels", "1"},
                       {"SamplingRate", "8000"},     {"BitRate", "8000"}, {"Duration", "3000"}};

TEST(RealAudioLayout, ReadsEachVersionsHeader) {
  // ffprobe: RealAudio 1.0 (14.4K), 8 kHz mono, 8000 bit/s, 3.000 s (8200 bit/s in all), the
  // four texts.
  ExpectReport(AnalyseBytes(Version3()), {{Kind::General, kRa3General}, {Kind::Audio, kRa3}});
  // ffprobe: AC-3 ("dnet"), 22050 Hz mono, 39965 bit/s, 0.400 s, the title,
  // author and comment.
  ExpectReport(AnalyseBytes(Version4Or5(4, "dnet", 1998)), {{Kind::General,
                                                             {{"Format", "RealAudio"},
                                                              {"Duration", "400"},
                                                              {"OverallBitRate", "42060"},
                                                              {"Title", "Ra4 Title"},
                                                              {"Performer", "Ra4 Author"},
                                                              {"Comment", "Ra4 Comment"}}},
                                                            {Kind::Audio,
                                                             {{"Format", "AC-3"},
                                                              {"CodecID", "dnet"},
                                                              {"Channels", "1"},
                                                              {"SamplingRate", "22050"},
                                                              {"BitDepth", "16"},
                                                              {"BitRate", "39965"},
                                                              {"Duration", "400"}}}});
  // ffprobe: AC-3, 44.1 kHz stereo; version 5 holds no texts, and no audio size here.
  ExpectReport(AnalyseBytes(Version4Or5(5, "dnet", 0)), {{Kind::General, {{"Format", "RealAudio"}}},
                                                         {Kind::Audio,
                                                          {{"Format", "AC-3"},
                                                           {"CodecID", "dnet"},
                                                           {"Channels", "2"},
                                                           {"SamplingRate", "44100"},
                                                           {"BitDepth", "16"},
                                                           {"BitRate", "39965"}}}});
}

// A RealMedia file of the chunks given, after its ".RMF" header.
std::vector<std::uint8_t> RmFile(const std::vector<Bytes8>& chunks) {
  Bytes8 file;
  file.Text(".RMF").Be(18, 4).Be(0, 2).Be(0, 4).Be(chunks.size(), 4);
  for (const Bytes8& chunk : chunks)
    file.data.insert(file.data.end(), chunk.data.begin(), chunk.data.end());
  return file.Zeros(64).data;
}

Bytes8 Chunk(std::string_view id, const Bytes8& body) {
  Bytes8 chunk;
  chunk.Text(id).Be(10 + body.data.size(), 4).Be(0, 2);
  chunk.data.insert(chunk.data.end(), body.data.begin(), body.data.end());
  return chunk;
}

// An MDPR of stream 3 at 44 kbit/s, lasting 5 s, with that MIME type and codec data.
Bytes8 StreamProperties(std::string_view mime, const std::vector<std::uint8_t>& data) {
  Bytes8 body;
  body.Be(3, 2).Be(44000, 4).Be(44000, 4).Zeros(16).Be(5000, 4).Be(0, 1);
  body.Be(mime.size(), 1).Text(mime).Be(data.size(), 4);
  body.data.insert(body.data.end(), data.begin(), data.end());
  return Chunk("MDPR", body);
}

TEST(RealMediaLayout, AMultiRateStreamIsReadFromItsFirstEncoding) {
  const std::vector<std::uint8_t> header = Version4Or5(5, "cook", 0);
  const std::vector<std::uint8_t> first(header.begin(), header.begin() + 80);
  Bytes8 multiRate;
  multiRate.Text("MLTI").Be(2, 2).Be(0, 2).Be(1, 2).Be(2, 2).Be(first.size(), 4);
  multiRate.data.insert(multiRate.data.end(), first.begin(), first.end());
  const FieldMap cook = {{"Format", "Cook"},   {"CodecID", "cook"},       {"ID", "3"},
                         {"Channels", "2"},    {"SamplingRate", "44100"}, {"BitDepth", "16"},
                         {"BitRate", "44000"}, {"Duration", "5000"}};
  ExpectReport(
      AnalyseBytes(RmFile({StreamProperties("audio/x-pn-multirate-realaudio", multiRate.data)})),
      {{Kind::General, {{"Format", "RealMedia"}}}, {Kind::Audio, cook}});
  // A rule count past the codec data: the stream without its codec.
  multiRate.data[5] = 0xFF;
  multiRate.data[4] = 0xFF;
  ExpectReport(
      AnalyseBytes(RmFile({StreamProperties("audio/x-pn-multirate-realaudio", multiRate.data)})),
      {{Kind::General, {{"Format", "RealMedia"}}},
       {Kind::Audio, {{"ID", "3"}, {"BitRate", "44000"}, {"Duration", "5000"}}}});
}

TEST(RealMediaLayout, ListsOnlyAudioAndVideoStreams) {
  const std::vector<std::uint8_t> file = RmFile({StreamProperties("logical-fileinfo", {}),
                                                 StreamProperties("application/x-pn-realevent", {}),
                                                 StreamProperties("video/x-pn-realvideo", {})});
  ExpectReport(AnalyseBytes(file),
               {{Kind::General, {{"Format", "RealMedia"}}},
                {Kind::Video, {{"ID", "3"}, {"BitRate", "44000"}, {"Duration", "5000"}}}});
}

TEST(RealAudioLayout, NamesTheCodecsOfTheirFourCc) {
  const struct {
    const char* fourCc;
    const char* format;
    const char* profile;
  } cases[] = {{"cook", "Cook", ""},   {"sipr", "SIPR", ""},
               {"atrc", "ATRAC3", ""}, {"28_8", "RealAudio 28.8", ""},
               {"raac", "AAC", ""},    {"racp", "AAC", "HE-AAC"},
               {"xyzw", "", ""}};
  for (const auto& c : cases) {
    const MediaReport report = AnalyseBytes(Version4Or5(5, c.fourCc, 0));
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Format"), c.format) << c.fourCc;
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "FormatProfile"), c.profile) << c.fourCc;
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "CodecID"), c.fourCc);
  }
}

TEST(RealAudioLayout, ACutHeaderKeepsWhatItHolds) {
  // Cut inside version 4's author: the codec and the title stand.
  std::vector<std::uint8_t> cut = Version4Or5(4, "dnet", 1998);
  const std::string_view text(reinterpret_cast<const char*>(cut.data()), cut.size());
  cut.resize(text.find("Ra4 Author") + 3);
  const MediaReport report = AnalyseBytes(cut);
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Title"), "Ra4 Title");
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Performer"), "");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "CodecID"), "dnet");
  // Cut before the codec: only the format.
  cut.resize(40);
  ExpectReport(AnalyseBytes(cut), {{Kind::General, {{"Format", "RealAudio"}}}, {Kind::Audio, {}}});
  // A version 3 header size past its texts: the texts, and the only codec of version 3.
  ExpectReport(AnalyseBytes(Version3(5000)), {{Kind::General, kRa3General}, {Kind::Audio, kRa3}});
}

// A file cut after its header, before the audio the header counts (as a copy of the header alone
// is): the duration and the overall rate are those of the file the header describes, the header
// and its audio (ffprobe: 39965 bit/s, the stream's), not of the bytes the copy kept.
TEST(RealAudioLayout, AFileCutAfterItsHeaderIsTimedByTheHeader) {
  std::vector<std::uint8_t> file = Version4Or5(4, "dnet", 704352);
  file.resize(16 + 0x4E);  // the header's size counts from after ".ra4" and the data size
  const MediaReport report = AnalyseBytes(file);
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Duration"), "140991");
  // (94 + 704352) bytes over 140.991 s.
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "OverallBitRate"), "39971");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "BitRate"), "39965");
}

}  // namespace
}  // namespace vxa::test
