// WAVE files: golden tables of every fixture from make-audio.sh (expected values cross-checked
// with ffprobe -show_format -show_streams and soxi), damaged copies with their partial outcome,
// and the wave format structure's edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ContainerGolden.h"
#include "SegmentSource.h"
#include "codecs/WaveFormat.h"
#include "core/Source.h"
#include "formats/Analyser.h"

namespace vxa::test {
namespace {

const FieldMap kInfoTags = {
    {"Title", "Wave Title"}, {"Performer", "Wave Artist"}, {"Album", "Wave Album"},
    {"Track", "3"},          {"RecordedDate", "2021"},     {"Comment", "Wave comment"},
    {"Genre", "Ambient"},    {"Copyright", "CC0"},         {"Encoder", "Lavf59.27.100"},
};

FieldMap General(FieldMap changes) {
  return With({{"Format", "Wave"}, {"Encoder", "Lavf59.27.100"}, {"Duration", "500"}}, changes);
}

FieldMap TaggedGeneral(FieldMap changes) {
  FieldMap fields = kInfoTags;
  fields["Format"] = "Wave";
  fields["Duration"] = "500";
  return With(fields, changes);
}

// 16-bit mono PCM at 8 kHz for half a second in a plain format structure.
FieldMap Pcm(FieldMap changes) {
  return With({{"Format", "PCM"},
               {"CodecID", "0x0001"},
               {"FormatSettings", "Little / Signed"},
               {"Channels", "1"},
               {"ChannelLayout", "FC"},
               {"SamplingRate", "8000"},
               {"BitDepth", "16"},
               {"BitRate", "128000"},
               {"BitRateMode", "Constant"},
               {"Duration", "500"}},
              changes);
}

// The same in an extensible structure: the sub-format GUID is the codec identifier.
FieldMap ExtensiblePcm(FieldMap changes) {
  return Pcm(With({{"CodecID", "00000001-0000-0010-8000-00AA00389B71"}}, changes));
}

std::vector<GoldenFile> Files() {
  return {
      {"audio/pcm16-stereo-info.wav",
       {{Kind::General, TaggedGeneral({{"OverallBitRate", "259392"}})},
        {Kind::Audio,
         Pcm({{"Channels", "2"}, {"ChannelLayout", "FL FR"}, {"BitRate", "256000"}})}}},
      {"audio/pcm24-mono.wav",
       {{Kind::General, General({{"OverallBitRate", "193632"}})},
        {Kind::Audio, ExtensiblePcm({{"BitDepth", "24"}, {"BitRate", "192000"}})}}},
      {"audio/float32.wav",
       {{Kind::General, General({{"Duration", "250"}, {"OverallBitRate", "259648"}})},
        {Kind::Audio, ExtensiblePcm({{"CodecID", "00000003-0000-0010-8000-00AA00389B71"},
                                     {"FormatSettings", "Little / Float"},
                                     {"BitDepth", "32"},
                                     {"BitRate", "256000"},
                                     {"Duration", "250"}})}}},
      {"audio/pcm8-mono.wav",
       {{Kind::General, General({{"OverallBitRate", "65248"}})},
        {Kind::Audio,
         Pcm({{"FormatSettings", "Unsigned"}, {"BitDepth", "8"}, {"BitRate", "64000"}})}}},
      {"audio/alaw.wav",
       {{Kind::General, General({{"OverallBitRate", "65472"}})},
        {Kind::Audio, Pcm({{"Format", "A-law"},
                           {"BitRateMode", ""},
                           {"CodecID", "0x0006"},
                           {"FormatSettings", ""},
                           {"BitDepth", "8"},
                           {"BitRate", "64000"}})}}},
      {"audio/mulaw.wav",
       {{Kind::General, General({{"OverallBitRate", "65472"}})},
        {Kind::Audio, Pcm({{"Format", "Mu-law"},
                           {"BitRateMode", ""},
                           {"CodecID", "0x0007"},
                           {"FormatSettings", ""},
                           {"BitDepth", "8"},
                           {"BitRate", "64000"}})}}},
      // ffmpeg writes an extensible structure for more than two channels; its mask is 5.1 with
      // back speakers.
      {"audio/extensible-5.1.wav",
       {{Kind::General, General({{"Duration", "200"}, {"OverallBitRate", "772080"}})},
        {Kind::Audio, ExtensiblePcm({{"Channels", "6"},
                                     {"ChannelLayout", "FL FR FC LFE BL BR"},
                                     {"BitRate", "768000"},
                                     {"Duration", "200"}})}}},
      // Compressed: the duration comes from the fact chunk. ffmpeg states 16000 bytes/s for IMA
      // ADPCM (ffprobe echoes 128000 bit/s); the data over the fact duration is 32 kbit/s.
      {"audio/adpcm-ima.wav",
       {{Kind::General, General({{"Duration", "510"}, {"OverallBitRate", "33584"}})},
        {Kind::Audio, Pcm({{"Format", "ADPCM"},
                           {"BitRateMode", ""},
                           {"CodecID", "0x0011"},
                           {"FormatSettings", "IMA"},
                           {"BitDepth", "4"},
                           {"BitRate", "32110"},
                           {"Duration", "510"}})}}},
      {"audio/gsm.wav",
       {{Kind::General, General({{"Duration", "520"}, {"OverallBitRate", "14462"}})},
        {Kind::Audio, Pcm({{"Format", "GSM 6.10"},
                           {"BitRateMode", ""},
                           {"CodecID", "0x0031"},
                           {"FormatSettings", ""},
                           {"BitDepth", ""},
                           {"BitRate", "13000"},
                           {"Duration", "520"}})}}},
      // The fact chunk counts 5104 samples (638 ms); ffprobe takes the data size over the byte
      // rate instead (648 ms).
      {"audio/mp3-in.wav",
       {{Kind::General, General({{"Duration", "638"}, {"OverallBitRate", "17551"}})},
        {Kind::Audio, Pcm({{"Format", "MPEG Audio"},
                           {"BitRateMode", ""},
                           {"CodecID", "0x0055"},
                           {"FormatProfile", "Layer 3"},
                           {"FormatSettings", ""},
                           {"BitDepth", ""},
                           {"BitRate", "16000"},
                           {"Duration", "638"}})}}},
      {"audio/rf64.wav",
       {{Kind::General,
         General({{"FormatProfile", "RF64"}, {"Duration", "250"}, {"OverallBitRate", "131648"}})},
        {Kind::Audio, Pcm({{"Duration", "250"}})}}},
      // sox writes an extensible structure for 24 bits, and no INFO list.
      {"audio/sox-24bit.wav",
       {{Kind::General,
         General({{"Encoder", ""}, {"Duration", "300"}, {"OverallBitRate", "266760"}})},
        {Kind::Audio, ExtensiblePcm({{"SamplingRate", "11025"},
                                     {"BitDepth", "24"},
                                     {"BitRate", "264600"},
                                     {"Duration", "300"}})}}},
      // An id3 chunk after the data: its tags come first, the INFO list fills in the rest.
      {"audio/id3-chunk.wav",
       {{Kind::General, General({{"Title", "Wäve ID3 Title"},
                                 {"Performer", "Wave ID3 Artist"},
                                 {"OverallBitRate", "66624"}})},
        {Kind::Audio,
         Pcm({{"FormatSettings", "Unsigned"}, {"BitDepth", "8"}, {"BitRate", "64000"}})}}},

      // Wave64 (ffprobe: 0.25 s, 256 kb/s; 0.510250 s for the ADPCM one, whose fact chunk
      // counts 4082 samples; 259328 and 34367 b/s overall).
      {"audio/pcm16-stereo.w64",
       {{Kind::General, {{"Format", "Wave64"}, {"Duration", "250"}, {"OverallBitRate", "259328"}}},
        {Kind::Audio, Pcm({{"Channels", "2"},
                           {"ChannelLayout", "FL FR"},
                           {"BitRate", "256000"},
                           {"Duration", "250"}})}}},
      {"audio/adpcm-ima.w64",
       {{Kind::General, {{"Format", "Wave64"}, {"Duration", "510"}, {"OverallBitRate", "34367"}}},
        {Kind::Audio, Pcm({{"Format", "ADPCM"},
                           {"BitRateMode", ""},
                           {"CodecID", "0x0011"},
                           {"FormatSettings", "IMA"},
                           {"BitDepth", "4"},
                           {"BitRate", "32110"},
                           {"Duration", "510"}})}}},

      // Cut inside the format chunk: nothing is known of the audio.
      {"audio/bad-cut-in-fmt.wav", {{Kind::General, {{"Format", "Wave"}}}}},
      // Cut inside the data: the duration of what is there.
      {"audio/bad-cut-in-data.wav",
       {{Kind::General, TaggedGeneral({{"Duration", "118"}, {"OverallBitRate", "270327"}})},
        {Kind::Audio, Pcm({{"Channels", "2"},
                           {"ChannelLayout", "FL FR"},
                           {"BitRate", "256000"},
                           {"Duration", "118"}})}}},
      // No sampling rate and no byte rate: no rate, duration or bit rate, the rest stands.
      {"audio/bad-zero-rate.wav",
       {{Kind::General, TaggedGeneral({{"Duration", ""}})},
        {Kind::Audio, Pcm({{"Channels", "2"},
                           {"ChannelLayout", "FL FR"},
                           {"SamplingRate", ""},
                           {"BitRate", ""},
                           {"Duration", ""}})}}},
      // A chunk before fmt claims 2 GB: the walk stops there.
      {"audio/bad-chunk-past-end.wav", {{Kind::General, {{"Format", "Wave"}}}}},
  };
}

class WaveFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(WaveFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Wave, WaveFixture, testing::ValuesIn(Files()), GoldenName);

// The overall bit rate comes from the exact play time, not from the rounded milliseconds
// (ffprobe: 266760 for 10002 bytes in 0.299955 s).
TEST(WaveReport, OverallBitRateFromTheExactDuration) {
  EXPECT_EQ(FieldOf(AnalyseFixture("audio/sox-24bit.wav"), Kind::General, 0, "OverallBitRate"),
            "266760");
}

std::vector<std::uint8_t> FormatBytes(std::uint16_t tag, std::uint16_t extraSize,
                                      std::vector<std::uint8_t> extra) {
  std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(tag),
                                     static_cast<std::uint8_t>(tag >> 8),
                                     2,
                                     0,  // channels
                                     0x44,
                                     0xAC,
                                     0,
                                     0,  // 44100 Hz
                                     0x10,
                                     0xB1,
                                     2,
                                     0,  // byte rate
                                     4,
                                     0,
                                     16,
                                     0,  // block align, bits
                                     static_cast<std::uint8_t>(extraSize),
                                     static_cast<std::uint8_t>(extraSize >> 8)};
  for (const std::uint8_t byte : extra) bytes.push_back(byte);
  return bytes;
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

struct FormatCase {
  const char* what;
  std::vector<std::uint8_t> bytes;
  bool parses;
  std::uint16_t tag;
  bool extensible;
  const char* subFormat;
};

TEST(WaveFormatStructure, EdgesOfTheStructure) {
  // Valid bits, channel mask, then the PCM sub-format GUID.
  const std::vector<std::uint8_t> extensible = {24,   0, 0x03, 0, 0, 0,    1, 0,    0,    0,   0, 0,
                                                0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  std::vector<std::uint8_t> foreignGuid = extensible;
  foreignGuid[6 + 15] = 0x72;  // not the base GUID: no plain tag stands behind it
  const std::vector<FormatCase> cases = {
      {"the oldest structure, without a sample size", Cut(FormatBytes(1, 0, {}), 14), true, 1,
       false, ""},
      {"cut before the block alignment", std::vector<std::uint8_t>(13, 1), false, 0, false, ""},
      {"plain PCM", FormatBytes(1, 0, {}), true, 1, false, ""},
      {"extensible PCM", FormatBytes(0xFFFE, 22, extensible), true, 1, true,
       "00000001-0000-0010-8000-00AA00389B71"},
      {"extensible with a foreign GUID", FormatBytes(0xFFFE, 22, foreignGuid), true, 0, true,
       "00000001-0000-0010-8000-00AA00389B72"},
      {"extensible cut inside its GUID", Cut(FormatBytes(0xFFFE, 22, extensible), 18 + 21), true,
       0xFFFE, false, ""},
      {"extensible with too small an extra size", FormatBytes(0xFFFE, 21, extensible), true, 0xFFFE,
       false, ""},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto format = ParseWaveFormat(c.bytes);
    ASSERT_EQ(format.has_value(), c.parses);
    if (!format) continue;
    EXPECT_EQ(format->tag, c.tag);
    EXPECT_EQ(format->extensible, c.extensible);
    EXPECT_EQ(format->subFormat, c.subFormat);
    EXPECT_EQ(format->samplingRate, 44100u);
    EXPECT_EQ(format->channels, 2u);
  }
}

// A data chunk that claims 4 GB (as streaming writers leave it) is taken as what the file holds.
TEST(WaveReading, DataChunkLargerThanTheFile) {
  std::string bytes = ReadFixture("audio/pcm16-stereo-info.wav");
  ASSERT_GT(bytes.size(), 1000u);
  const std::size_t data = bytes.find("data");
  ASSERT_NE(data, std::string::npos);
  bytes.replace(data + 4, 4, "\xF0\xFF\xFF\xFF", 4);
  MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  const MediaReport report = AnalyseSource(source);
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Duration"), "500");
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Title"), "Wave Title");
}

// A RIFF size that ends inside the data (a writer that never went back to fix it): the data
// still runs to the end of the file.
TEST(WaveReading, StaleRiffSizeDoesNotCutTheData) {
  std::string bytes = ReadFixture("audio/pcm16-stereo-info.wav");
  const std::size_t data = bytes.find("data");
  ASSERT_NE(data, std::string::npos);
  const std::uint32_t riffSize = static_cast<std::uint32_t>(data + 8 + 100 - 8);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(riffSize >> (8 * i));
  MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  const MediaReport report = AnalyseSource(source);
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Duration"), "500");
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Album"), "Wave Album");
}

// `value` as `bytes` little-endian bytes.
std::string LittleEndian(std::uint64_t value, int bytes) {
  std::string text;
  for (int i = 0; i < bytes; ++i) text.push_back(static_cast<char>(value >> (8 * i)));
  return text;
}
// A WAVE file from its chunks (ID and body each), with a RIFF (or RF64) size of `riffSize`.
std::string WaveOf(const std::vector<std::pair<std::string, std::string>>& chunks,
                   std::optional<std::uint32_t> riffSize = std::nullopt,
                   const std::string& form = "RIFF") {
  std::string file = form + "....WAVE";
  for (const auto& [id, body] : chunks) file += id + LittleEndian(body.size(), 4) + body;
  const std::uint32_t size = riffSize.value_or(static_cast<std::uint32_t>(file.size() - 8));
  file.replace(4, 4, LittleEndian(size, 4));
  return file;
}

// 16-bit stereo PCM at 44.1 kHz: 176400 bytes a second.
std::string PcmFormat() {
  return LittleEndian(1, 2) + LittleEndian(2, 2) + LittleEndian(44100, 4) +
         LittleEndian(176400, 4) + LittleEndian(4, 2) + LittleEndian(16, 2);
}

std::string InfoList(const std::string& title) {
  std::string text = title + '\0';
  if (text.size() % 2 != 0) text += '\0';
  return "INFO" + std::string("INAM") + LittleEndian(text.size(), 4) + text;
}

// Sizes that do not tell where the chunks end: a RIFF size smaller than the file (the chunks
// after it are read while they are well formed), a data size of 0 or all ones (the data runs to
// the end of the file, or to the ds64 size), and what after a RIFF form is not a chunk.
TEST(WaveReading, SizesThatDoNotTellWhereTheChunksEnd) {
  const std::string samples(17640, '\0');  // 100 ms
  const std::string withData = WaveOf({{"fmt ", PcmFormat()}, {"data", samples}});
  const struct {
    const char* what;
    std::string file;
    const char* duration;
    const char* title;
  } cases[] = {
      {"a RIFF size of 0, INFO after the data",
       WaveOf({{"fmt ", PcmFormat()}, {"data", samples}, {"LIST", InfoList("After")}}, 0), "100",
       "After"},
      {"a RIFF size that ends inside the format chunk",
       WaveOf({{"fmt ", PcmFormat()}, {"LIST", InfoList("Before")}, {"data", samples}}, 8), "100",
       "Before"},
      {"a data size of 0", WaveOf({{"fmt ", PcmFormat()}, {"data", ""}}, 8) + samples, "100", ""},
      {"a data size of all ones",
       [&] {
         std::string file = WaveOf({{"fmt ", PcmFormat()}, {"data", ""}}) + samples;
         file.replace(file.size() - samples.size() - 4, 4, std::string(4, '\xFF'));
         return file;
       }(),
       "100", ""},
      // An ID3v1 tag and zeros after a whole form are not chunks: the walk ends there.
      {"an ID3v1 tag after the form", withData + "TAG" + std::string(125, 'x'), "100", ""},
      {"zeros after the form", withData + std::string(64, '\0'), "100", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size()));
    const MediaReport report = AnalyseSource(source);
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Format"), "PCM");
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Duration"), c.duration);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Title"), c.title);
  }
}

// RF64 over 4 GiB: the RIFF and data sizes are all ones, the ds64 chunk holds the real ones.
// The samples are a hole of zeros (SegmentSource), 6 GiB of them: 36521.831 s of 16-bit stereo
// at 44.1 kHz; INFO after them is found by the ds64 data size.
TEST(WaveReading, Rf64SizesOfAFileOver4GiB) {
  constexpr std::uint64_t kDataSize = 6ull << 30;
  std::string ds64 =
      LittleEndian(0, 8) + LittleEndian(kDataSize, 8) + LittleEndian(0, 8) + LittleEndian(0, 4);
  std::string head = WaveOf({{"ds64", ds64}, {"fmt ", PcmFormat()}}, 0xFFFFFFFFu, "RF64") + "data" +
                     std::string(4, '\xFF');
  const std::string list = "LIST" + LittleEndian(InfoList("Long").size(), 4) + InfoList("Long");
  const std::uint64_t listAt = head.size() + kDataSize;
  SegmentSource source(listAt + list.size(), {{0, head}, {listAt, list}});
  const MediaReport report = AnalyseSource(source);
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "FormatProfile"), "RF64");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Duration"), "36521831");
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Title"), "Long");
}

// A Wave64 chunk: its name's GUID (the four characters and the tail of the wave GUIDs, or of
// riff's for the list), a 64-bit size counting the 24-byte header, the body padded to 8 bytes.
std::string Wave64Chunk(const std::string& name, const std::string& body,
                        std::optional<std::uint64_t> size = std::nullopt) {
  const char* tail = name == "list" ? "\x2F\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00"
                                    : "\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A";
  std::string chunk =
      name + std::string(tail, 12) + LittleEndian(size.value_or(24 + body.size()), 8) + body;
  while (chunk.size() % 8 != 0) chunk += '\0';
  return chunk;
}

std::string Wave64Of(const std::vector<std::string>& chunks) {
  std::string file = std::string("riff\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00", 16) +
                     "........" + Wave64Chunk("wave", "").substr(0, 16);
  for (const std::string& chunk : chunks) file += chunk;
  file.replace(16, 8, LittleEndian(file.size(), 8));
  return file;
}

// Wave64 chunks the ffmpeg fixtures lack, and sizes that do not fit: an INFO list after the data
// (its titles read as in RIFF files), an odd-sized format chunk padded to 8 bytes, a data chunk
// past the end of a cut file, and sizes smaller than a chunk header or beyond the file, which end
// the walk without a hang.
TEST(Wave64Reading, ChunksAndTheirSizes) {
  const std::string samples(17640, '\0');  // 100 ms of 16-bit stereo at 44.1 kHz
  const std::string fmt = Wave64Chunk("fmt ", PcmFormat());
  const std::string data = Wave64Chunk("data", samples);
  const std::string info = Wave64Chunk("list", InfoList("W64 Title"));
  const struct {
    const char* what;
    std::string file;
    const char* format;
    const char* duration;
    const char* title;
  } cases[] = {
      {"INFO after the data", Wave64Of({fmt, data, info}), "PCM", "100", "W64 Title"},
      {"INFO before an odd-sized format chunk",
       Wave64Of({info, Wave64Chunk("fmt ", PcmFormat() + std::string(2, '\0') + "x"), data}), "PCM",
       "100", "W64 Title"},
      {"cut in the data",
       Wave64Of({fmt, info, data}).substr(0, 40 + fmt.size() + info.size() + 24 + 8820), "PCM",
       "50", "W64 Title"},
      {"a chunk size smaller than its header", Wave64Of({fmt, Wave64Chunk("junk", "", 8), data}),
       "PCM", "", ""},
      {"a list size beyond the file",
       Wave64Of({fmt, data, Wave64Chunk("list", InfoList("X"), 1ull << 40)}), "PCM", "100", ""},
      {"no format chunk", Wave64Of({data, info}), "", "", "W64 Title"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size()));
    const MediaReport report = AnalyseSource(source);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Format"), "Wave64");
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Format"), c.format);
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Duration"), c.duration);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Title"), c.title);
  }
}

// DTS audio CD rips: PCM WAVE files whose 16-bit stereo samples are DTS frames, reported as the
// DTS they carry (ffprobe: dts, stereo, 44100 Hz, 1280000 b/s for the CD fixtures), with the
// duration the PCM data plays for. Built from the raw DTS fixtures behind a PCM header.
std::string PcmWave(std::uint32_t rate, const std::string& data) {
  std::string header = "RIFF....WAVEfmt ";
  const auto le = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) header.push_back(static_cast<char>(value >> (8 * i)));
  };
  le(16, 4);
  le(1, 2);  // PCM
  le(2, 2);
  le(rate, 4);
  le(rate * 4, 4);
  le(4, 2);
  le(16, 2);
  header += "data";
  le(static_cast<std::uint32_t>(data.size()), 4);
  std::string file = header + data;
  for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<char>((file.size() - 8) >> (8 * i));
  return file;
}

TEST(WaveDts, FramesCarriedAsPcmAreReportedAsDts) {
  const struct {
    const char* what;
    std::string file;
    const char* bitRate;
    const char* duration;
  } cases[] = {
      {"14-bit words, little-endian (a CD rip)",
       PcmWave(44100, ReadFixture("elementary/cd-14le.dts")), "1280000", "70"},
      {"14-bit words, big-endian", PcmWave(44100, ReadFixture("elementary/cd-14be.dts")), "1280000",
       "70"},
      {"after a ripper's silence",
       PcmWave(44100, std::string(4000, '\0') + ReadFixture("elementary/cd-14le.dts")), "1280000",
       "92"},
      {"16-bit words, little-endian", PcmWave(48000, ReadFixture("elementary/stereo-16le.dts")),
       "768000", "155"},
  };
  for (const auto& c : cases) {
    MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size()));
    const MediaReport report = AnalyseSource(source);
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Format"), "DTS") << c.what;
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Channels"), "2") << c.what;
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "BitRate"), c.bitRate) << c.what;
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "BitDepth"), "") << c.what;
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Duration"), c.duration) << c.what;
  }
}

// PCM that only looks like DTS for a frame or two, or whose frames run at another rate than the
// samples, stays PCM.
TEST(WaveDts, OtherSamplesStayPcm) {
  const std::string dts = ReadFixture("elementary/cd-14le.dts");
  ASSERT_GT(dts.size(), 6000u);
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"one frame, then noise", PcmWave(44100, dts.substr(0, 2100) + std::string(8000, '\x55'))},
      {"frames at 44.1 kHz in 48 kHz samples", PcmWave(48000, dts)},
      {"silence only", PcmWave(44100, std::string(40000, '\0'))},
  };
  for (const auto& c : cases) {
    MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size()));
    const MediaReport report = AnalyseSource(source);
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Format"), "PCM") << c.what;
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "BitDepth"), "16") << c.what;
  }
}

}  // namespace
}  // namespace vxa::test
