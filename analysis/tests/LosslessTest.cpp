// Lossless audio formats and the APE tags they carry: golden tables of the fixtures from
// make-lossless.sh (values cross-checked with ffprobe -show_format -show_streams), files that no
// Debian tool writes built here from their published layouts (Monkey's Audio in both header
// layouts, TAK, OptimFROG, Musepack SV7, Shorten; cross-checked with ffprobe, and exiftool where
// ffprobe has no reader), and damaged copies with their partial outcome. Set VX_FORGED_DIR to a
// folder to have the built files written there for those tools.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ContainerGolden.h"
#include "core/Source.h"
#include "formats/Analyser.h"
#include "formats/FormatParser.h"

namespace vxa::test {
namespace {

const FieldMap kFfmpegTags = {
    {"Title", "Lossless Title"},     {"Performer", "Lossless Artist"},
    {"Album", "Lossless Album"},     {"Track", "4"},
    {"RecordedDate", "2020"},        {"Genre", "Folk"},
    {"Comment", "Lossless comment"},
};

FieldMap General(const char* format, const char* duration, FieldMap tags = {}) {
  tags["Format"] = format;
  tags["Duration"] = duration;
  return tags;
}

// 16-bit stereo at 8 kHz for a quarter of a second, as the WavPack fixtures hold it.
FieldMap WavPack(FieldMap changes) {
  return With({{"Format", "WavPack"},
               {"FormatVersion", "4.16"},
               {"FormatProfile", "Lossless"},
               {"FormatSettings", "Normal"},
               {"Channels", "2"},
               {"SamplingRate", "8000"},
               {"BitDepth", "16"},
               {"SamplingCount", "2000"},
               {"Duration", "250"}},
              changes);
}

// cbr 32 kbit/s MPEG-2 layer III at 16 kHz: 1584 bytes of frames before the tags.
const FieldMap kMp3 = {
    {"ChannelLayout", "FC"},      {"Format", "MPEG Audio"}, {"FormatVersion", "Version 2"},
    {"FormatProfile", "Layer 3"}, {"Channels", "1"},        {"ChannelMode", "Mono"},
    {"SamplingRate", "16000"},    {"BitRate", "32000"},     {"BitRateMode", "Constant"},
    {"Duration", "396"}};

std::vector<GoldenFile> Files() {
  return {
      // ffmpeg's encoder writes no configuration block: no compression level.
      {"audio/ffmpeg-stereo.wv",
       {{Kind::General,
         With(General("WavPack", "250", kFfmpegTags), {{"OverallBitRate", "70368"}})},
        {Kind::Audio,
         WavPack({{"ChannelLayout", "FL FR"}, {"FormatSettings", ""}, {"BitRate", "62016"}})}}},
      {"audio/hybrid.wv",
       {{Kind::General, With(General("WavPack", "250"), {{"OverallBitRate", "48896"}})},
        {Kind::Audio,
         WavPack(
             {{"ChannelLayout", "FL FR"}, {"FormatProfile", "Hybrid"}, {"BitRate", "48896"}})}}},
      {"audio/extra-high.wv",
       {{Kind::General, With(General("WavPack", "250"), {{"OverallBitRate", "39424"}})},
        {Kind::Audio, WavPack({{"ChannelLayout", "FL FR"},
                               {"FormatSettings", "Very High, extra 4"},
                               {"BitRate", "39424"}})}}},
      // 11 kHz is in no rate table entry: the sample-rate sub-block gives it.
      {"audio/odd-rate.wv",
       {{Kind::General, With(General("WavPack", "250"), {{"OverallBitRate", "62912"}})},
        {Kind::Audio, WavPack({{"ChannelLayout", "FL FR"},
                               {"FormatSettings", ""},
                               {"SamplingRate", "11000"},
                               {"SamplingCount", "2750"},
                               {"BitRate", "62912"}})}}},
      // Two blocks a frame; the channel block gives the count and the speakers.
      {"audio/quad-24bit.wv",
       {{Kind::General, With(General("WavPack", "100"), {{"OverallBitRate", "110880"}})},
        {Kind::Audio, WavPack({{"FormatSettings", ""},
                               {"Channels", "4"},
                               {"ChannelLayout", "FL FR BL BR"},
                               {"BitDepth", "24"},
                               {"SamplingCount", "800"},
                               {"Duration", "100"},
                               {"BitRate", "110880"}})}}},
      // DSD64: the file's rate and count are an eighth of the 1-bit samples' (ffprobe shows the
      // eighth, 352800 Hz, the rate it decodes to).
      {"audio/dsd64.wv",
       {{Kind::General, With(General("WavPack", "100"), {{"OverallBitRate", "12480"}})},
        {Kind::Audio, WavPack({{"ChannelLayout", "FL FR"},
                               {"FormatSettings", "DSD"},
                               {"SamplingRate", "2822400"},
                               {"BitDepth", "1"},
                               {"SamplingCount", "282240"},
                               {"Duration", "100"},
                               {"BitRate", "12480"}})}}},
      // Written to a pipe: no total in the first block, the last block ends at sample 4000
      // (ffprobe gives no duration).
      {"audio/no-length.wv",
       {{Kind::General, With(General("WavPack", "500"), {{"OverallBitRate", "56336"}})},
        {Kind::Audio, WavPack({{"ChannelLayout", "FC"},
                               {"FormatSettings", ""},
                               {"Channels", "1"},
                               {"SamplingCount", "4000"},
                               {"Duration", "500"},
                               {"BitRate", "54848"}})}}},
      {"audio/ffmpeg-stereo.tta",
       {{Kind::General, With(General("TTA", "250", kFfmpegTags), {{"OverallBitRate", "60896"}})},
        {Kind::Audio,
         {{"Format", "TTA"},
          {"FormatVersion", "1"},
          {"Channels", "2"},
          {"SamplingRate", "8000"},
          {"BitDepth", "16"},
          {"SamplingCount", "2000"},
          {"Duration", "250"},
          {"BitRate", "52544"}}}}},
      // mpcenc's SV8 stream header; ffprobe reads the rate and channels but gives no duration.
      {"audio/sv8-standard.mpc",
       {{Kind::General, With(General("Musepack", "300", {{"Encoder", "Musepack 1.30.1"}}),
                             {{"OverallBitRate", "75547"}})},
        {Kind::Audio,
         {{"Format", "Musepack"},
          {"FormatVersion", "8"},
          {"FormatProfile", "Standard"},
          {"Channels", "2"},
          {"SamplingRate", "44100"},
          {"SamplingCount", "13230"},
          {"Duration", "300"},
          {"BitRate", "75547"}}}}},
      {"audio/sv8-replaygain.mpc",
       {{Kind::General, With(General("Musepack", "300", {{"Encoder", "Musepack 1.30.1"}}),
                             {{"OverallBitRate", "49253"}})},
        {Kind::Audio,
         {{"Format", "Musepack"},
          {"FormatVersion", "8"},
          {"FormatProfile", "Thumb"},
          {"Channels", "2"},
          {"SamplingRate", "44100"},
          {"SamplingCount", "13230"},
          {"Duration", "300"},
          {"BitRate", "49253"},
          {"ReplayGain", "6.26"},
          {"AlbumReplayGain", "6.26"}}}}},

      // The APE tag wins over ID3v1 (ffprobe reads only the ID3v1 tag, and reckons its duration
      // from the bit rate across both tags: 506 ms).
      {"audio/ape-id3v1.mp3",
       {{Kind::General, With(General("MPEG Audio", "396",
                                     {{"Title", "Ape Title"},
                                      {"Performer", "Ape Ärtist"},
                                      {"Album", "Ape Album"},
                                      {"Track", "7/9"},
                                      {"RecordedDate", "2019"},
                                      {"Genre", "Rock"},
                                      {"Comment", "Ape comment"}}),
                             {{"OverallBitRate", "40949"}})},
        {Kind::Audio, kMp3}}},
      {"audio/apev1.mp3",
       {{Kind::General,
         With(General("MPEG Audio", "396", {{"Title", "Ape Title"}, {"Performer", "Ape Ärtist"}}),
              {{"OverallBitRate", "33636"}})},
        {Kind::Audio, kMp3}}},

      // A tag whose size runs past the file is no tag: the stream keeps the bytes.
      {"audio/bad-ape-size-past-file.wv",
       {{Kind::General, With(General("WavPack", "250"), {{"OverallBitRate", "70368"}})},
        {Kind::Audio,
         WavPack({{"ChannelLayout", "FL FR"}, {"FormatSettings", ""}, {"BitRate", "70368"}})}}},
      {"audio/bad-cut-in-block-header.wv",
       {{Kind::General, {{"Format", "WavPack"}}}, {Kind::Audio, {{"Format", "WavPack"}}}}},
      // A count whose seek table could not fit in the file: no count or duration.
      {"audio/bad-samples-past-file.tta",
       {{Kind::General, With(kFfmpegTags, {{"Format", "TTA"}})},
        {Kind::Audio,
         {{"Format", "TTA"},
          {"FormatVersion", "1"},
          {"Channels", "2"},
          {"SamplingRate", "8000"},
          {"BitDepth", "16"}}}}},
      {"audio/bad-cut-in-header.tta",
       {{Kind::General, {{"Format", "TTA"}}}, {Kind::Audio, {{"Format", "TTA"}}}}},
  };
}

class LosslessFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(LosslessFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Lossless, LosslessFixture, testing::ValuesIn(Files()), GoldenName);

// --- Files built from their published layouts -------------------------------------------------

std::string Le(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

std::string Be(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i));
  return out;
}

std::string Id3v2(const std::string& title) {
  const std::string frame = "TIT2" + Be(title.size() + 1, 4) + std::string(2, '\0') + '\3' + title;
  return "ID3\4" + std::string(2, '\0') + Be(frame.size(), 4) + frame;
}

std::string ApeTag(const std::string& title) {
  const std::string item = Le(title.size(), 4) + Le(0, 4) + "Title" + '\0' + title;
  const auto block = [&](std::uint32_t flags) {
    return "APETAGEX" + Le(2000, 4) + Le(item.size() + 32, 4) + Le(1, 4) + Le(flags, 4) +
           std::string(8, '\0');
  };
  return block(0xA0000000u) + item + block(0x80000000u);
}

// Monkey's Audio 3.99: descriptor, header, a seek table of one entry a frame, frame bytes.
std::string MonkeysAudioNew(std::uint32_t frames, std::uint32_t finalBlocks) {
  const std::string frameData(64, '\x5A');
  std::string file = "MAC " + Le(3990, 2) + Le(0, 2) + Le(52, 4) + Le(24, 4) + Le(frames * 4, 4) +
                     Le(0, 4) + Le(frameData.size(), 4) + Le(0, 4) + Le(0, 4) + std::string(16, 0);
  file += Le(3000, 2) + Le(0, 2) + Le(73728 * 4, 4) + Le(finalBlocks, 4) + Le(frames, 4) +
          Le(16, 2) + Le(2, 2) + Le(44100, 4);
  for (std::uint32_t n = 0; n < frames && n < 16; ++n) file += Le(52 + 24 + frames * 4 + n, 4);
  return file + frameData;
}

// Monkey's Audio before 3.98: one 32-byte header (24-bit mono, Extra High).
std::string MonkeysAudioOld() {
  std::string file = "MAC " + Le(3960, 2) + Le(4000, 2) + Le(8, 2) + Le(1, 2) + Le(22050, 4) +
                     Le(0, 4) + Le(0, 4) + Le(2, 4) + Le(1000, 4);
  file += Le(40, 4) + Le(60, 4);  // the seek table
  return file + std::string(64, '\x33');
}

// CRC-24 of TAK's metadata blocks (polynomial 0x864CFB, from 0xCE04B7).
std::uint32_t TakCrc(const std::string& bytes) {
  std::uint32_t crc = 0xCE04B7;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x800000) ? (crc << 1) ^ 0x864CFB : crc << 1;
  }
  return crc & 0xFFFFFF;
}

// Bits written least significant first, as TAK packs STREAMINFO.
struct LsbWriter {
  std::string bytes;
  unsigned used = 0;
  void Put(std::uint64_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i, ++used) {
      if (used % 8 == 0) bytes += '\0';
      bytes.back() = static_cast<char>(bytes.back() | (((value >> i) & 1u) << (used % 8)));
    }
  }
};

std::string TakBlock(std::uint8_t type, const std::string& data) {
  return static_cast<char>(type) + Le(data.size() + 3, 3) + data + Be(TakCrc(data), 3);
}

// TAK 2.3.1, preset p2e: 16-bit stereo at 44.1 kHz, 22050 samples.
std::string Tak() {
  LsbWriter info;
  info.Put(2, 6);              // codec: integer 24 bit, TAK 2.0
  info.Put(0, 4);              // profile
  info.Put(5, 4);              // frame size
  info.Put(22050, 35);         // samples
  info.Put(0, 3);              // data type
  info.Put(44100 - 6000, 18);  // rate
  info.Put(16 - 8, 5);         // bits
  info.Put(2 - 1, 4);          // channels
  info.Put(0, 1);              // no extension
  return "tBaK" + TakBlock(1, info.bytes) + TakBlock(4, Le(0x020301, 3) + '\x12') +
         TakBlock(0, "").substr(0, 4) + std::string(64, '\x11');
}

// OptimFROG 4.520, mode "best": 16-bit stereo, 44100 samples a channel; a WAVE header follows in
// a HEAD chunk, as the encoder keeps it (which exiftool reads).
std::string OptimFrog() {
  const std::string fmt = "fmt " + Le(16, 4) + Le(1, 2) + Le(2, 2) + Le(44100, 4) +
                          Le(44100 * 4, 4) + Le(4, 2) + Le(16, 2);
  const std::string wave =
      "RIFF" + Le(4 + fmt.size() + 8 + 44100 * 4, 4) + "WAVE" + fmt + "data" + Le(44100 * 4, 4);
  return "OFR " + Le(15, 4) + Le(88200, 4) + Le(0, 2) + '\3' + '\1' + Le(44100, 4) +
         Le(20 << 4, 2) + static_cast<char>(4 << 3 | 1) + "HEAD" + Le(wave.size(), 4) + wave +
         std::string(64, '\x22');
}

// Musepack SV7.1: 10 frames, Standard, true gapless with 100 samples in the last frame, title
// gain -3.50 dB, encoder 1.15.
std::string MusepackSv7() {
  const std::uint32_t flags = 10u << 20 | 0u << 16;
  const std::uint32_t gapless = 1u << 31 | 100u << 20;
  return "MP+\x17" + Le(10, 4) + Le(flags, 4) + Le(0, 2) + Le(static_cast<std::uint16_t>(-350), 2) +
         Le(0, 4) + Le(gapless, 4) + Le(0, 3) + '\x73' + std::string(64, '\x44');
}

// Bits written most significant first, with Shorten's Rice codes.
struct RiceWriter {
  std::string bytes;
  unsigned used = 0;
  void Bit(unsigned bit) {
    if (used % 8 == 0) bytes += '\0';
    bytes.back() = static_cast<char>(bytes.back() | (bit << (7 - used % 8)));
    ++used;
  }
  void Unsigned(std::uint32_t value, unsigned k) {
    for (std::uint32_t n = value >> k; n > 0; --n) Bit(0);
    Bit(1);
    for (unsigned i = k; i-- > 0;) Bit((value >> i) & 1u);
  }
  void Long(std::uint32_t value) {
    unsigned width = 0;
    while (width < 31 && (value >> width) > 1) ++width;
    Unsigned(width, 2);
    Unsigned(value, width);
  }
};

// Shorten version 2, 16-bit stereo at 44.1 kHz: the verbatim WAVE header says 0.5 s.
std::string Shorten() {
  const std::string fmt = "fmt " + Le(16, 4) + Le(1, 2) + Le(2, 2) + Le(44100, 4) +
                          Le(44100 * 4, 4) + Le(4, 2) + Le(16, 2);
  const std::string wave =
      "RIFF" + Le(4 + fmt.size() + 8 + 22050 * 4, 4) + "WAVE" + fmt + "data" + Le(22050 * 4, 4);
  RiceWriter bits;
  bits.Long(5);         // signed 16-bit, little-endian
  bits.Long(2);         // channels
  bits.Long(256);       // block size
  bits.Long(0);         // LPC order
  bits.Long(4);         // means
  bits.Long(0);         // bytes to skip
  bits.Unsigned(9, 2);  // verbatim
  bits.Unsigned(static_cast<std::uint32_t>(wave.size()), 5);
  for (const char c : wave) bits.Unsigned(static_cast<std::uint8_t>(c), 8);
  bits.Unsigned(4, 2);  // quit
  return std::string("ajkg\2") + bits.bytes;
}

struct BuiltCase {
  const char* name;
  std::string bytes;
  FieldMap general;
  FieldMap audio;
};

std::vector<BuiltCase> BuiltCases() {
  const FieldMap ape399 = {{"Format", "Monkey's Audio"}, {"FormatVersion", "3.99"},
                           {"FormatSettings", "High"},   {"Channels", "2"},
                           {"ChannelLayout", "FL FR"},   {"SamplingRate", "44100"},
                           {"BitDepth", "16"},           {"SamplingCount", "4410"},
                           {"Duration", "100"}};
  return {
      {"MonkeysAudio399",
       MonkeysAudioNew(1, 4410),
       {{"Format", "Monkey's Audio"}, {"Duration", "100"}, {"OverallBitRate", "11520"}},
       With(ape399, {{"BitRate", "11520"}})},
      // ID3v2 in front, an APE tag at the end: the stream between them.
      {"MonkeysAudio399Tagged",
       Id3v2("Front") + MonkeysAudioNew(1, 4410) + ApeTag("Back"),
       {{"Format", "Monkey's Audio"},
        {"Duration", "100"},
        {"Title", "Front"},
        {"OverallBitRate", "20160"}},
       With(ape399, {{"BitRate", "11520"}})},
      // 294912 blocks in the first frame from 3.95 on, then 1000.
      {"MonkeysAudio396",
       MonkeysAudioOld(),
       {{"Format", "Monkey's Audio"}, {"Duration", "13420"}, {"OverallBitRate", "62"}},
       {{"Format", "Monkey's Audio"},
        {"FormatVersion", "3.96"},
        {"FormatSettings", "Extra High"},
        {"Channels", "1"},
        {"ChannelLayout", "FC"},
        {"SamplingRate", "22050"},
        {"BitDepth", "24"},
        {"SamplingCount", "295912"},
        {"Duration", "13420"},
        {"BitRate", "62"}}},
      // Four billion frames: the seek table alone would be larger than the file.
      {"MonkeysAudioFramesPastFile",
       MonkeysAudioNew(0xF0000000u, 10),
       {{"Format", "Monkey's Audio"}},
       With(ape399, {{"SamplingCount", ""}, {"Duration", ""}})},
      // A version that is no four-digit number: the signature alone.
      {"MonkeysAudioUnknownVersion",
       std::string("MAC \x96\0", 6) + MonkeysAudioNew(1, 4410).substr(6),
       {{"Format", "Monkey's Audio"}},
       {{"Format", "Monkey's Audio"}}},
      {"MonkeysAudioCutInDescriptor",
       MonkeysAudioNew(1, 4410).substr(0, 20),
       {{"Format", "Monkey's Audio"}},
       {{"Format", "Monkey's Audio"}}},
      {"Tak",
       Tak(),
       {{"Format", "TAK"},
        {"Duration", "500"},
        {"Encoder", "TAK 2.3.1"},
        {"OverallBitRate", "1600"}},
       {{"Format", "TAK"},
        {"FormatProfile", "p2e"},
        {"FormatSettings", "Integer 24 bit (TAK 2.0)"},
        {"Channels", "2"},
        {"SamplingRate", "44100"},
        {"BitDepth", "16"},
        {"SamplingCount", "22050"},
        {"Duration", "500"},
        {"BitRate", "1600"}}},
      {"TakCutInStreamInfo", Tak().substr(0, 12), {{"Format", "TAK"}}, {{"Format", "TAK"}}},
      {"OptimFrog",
       OptimFrog(),
       {{"Format", "OptimFROG"},
        {"Duration", "1000"},
        {"Encoder", "OptimFROG 4.520"},
        {"OverallBitRate", "1112"}},
       {{"Format", "OptimFROG"},
        {"FormatSettings", "best"},
        {"Channels", "2"},
        {"SamplingRate", "44100"},
        {"BitDepth", "16"},
        {"SamplingCount", "44100"},
        {"Duration", "1000"},
        {"BitRate", "1112"}}},
      {"MusepackSv7",
       MusepackSv7(),
       {{"Format", "Musepack"},
        {"Duration", "237"},
        {"Encoder", "Musepack 1.15"},
        {"OverallBitRate", "3101"}},
       {{"Format", "Musepack"},
        {"FormatVersion", "7"},
        {"FormatProfile", "Standard"},
        {"Channels", "2"},
        {"SamplingRate", "44100"},
        {"SamplingCount", "10468"},
        {"Duration", "237"},
        {"BitRate", "3101"},
        {"ReplayGain", "-3.50"}}},
      {"Shorten",
       Shorten(),
       {{"Format", "Shorten"}, {"Duration", "500"}, {"OverallBitRate", "992"}},
       {{"Format", "Shorten"},
        {"FormatVersion", "2"},
        {"Channels", "2"},
        {"SamplingRate", "44100"},
        {"BitDepth", "16"},
        {"SamplingCount", "22050"},
        {"Duration", "500"},
        {"BitRate", "992"}}},
      {"ShortenCutInHeader",
       Shorten().substr(0, 7),
       {{"Format", "Shorten"}},
       {{"Format", "Shorten"}, {"FormatVersion", "2"}, {"Channels", "2"}}},
  };
}

TEST(LosslessBuilt, ReportsTheFieldsOfEachLayout) {
  const char* dump = std::getenv("VX_FORGED_DIR");
  for (const BuiltCase& built : BuiltCases()) {
    if (dump != nullptr)
      std::ofstream(std::string(dump) + "/" + built.name + ".bin", std::ios::binary) << built.bytes;
    SCOPED_TRACE(built.name);
    ExpectReport(AnalyseBytes(built.bytes),
                 {{Kind::General, built.general}, {Kind::Audio, built.audio}});
  }
}

// A WavPack file written without a length takes its sample count from its last block: the last
// one the file holds whole, counted from the first block's index. Cut inside its last block, the
// blocks before it (3072 samples at 8 kHz); its blocks numbered from an index far from 0 (a
// damaged or split file whose first block claims to start at sample 1000000), the samples they
// span; its only block running past the end of the file (a damaged sample, whose count ffprobe
// leaves unknown), none.
TEST(WavPackLength, FromTheLastWholeBlock) {
  const std::string file = ReadFixture("audio/no-length.wv");
  std::string shifted = file;
  for (std::size_t at = shifted.find("wvpk"); at != std::string::npos;
       at = shifted.find("wvpk", at + 4)) {
    std::uint32_t index = 0;
    for (int i = 0; i < 4; ++i)
      index |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(shifted[at + 16 + i]))
               << (8 * i);
    index += 1000000;
    for (int i = 0; i < 4; ++i) shifted[at + 16 + i] = static_cast<char>(index >> (8 * i));
  }
  const struct {
    const char* what;
    std::string bytes;
    const char* count;
    const char* duration;
  } cases[] = {
      {"whole", file, "4000", "500"},
      {"cut inside the last block", file.substr(0, 3000), "3072", "384"},
      {"numbered from sample 1000000", shifted, "4000", "500"},
      {"its only block cut", file.substr(0, 800), "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MediaReport report = AnalyseBytes(c.bytes);
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Format"), "WavPack");
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "SamplingCount"), c.count);
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Duration"), c.duration);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Duration"), c.duration);
  }
}

// Each format is recognised after leading ID3v2 tags, and none is taken for MPEG audio.
TEST(LosslessBuilt, EachIsRecognisedBehindAnId3v2Tag) {
  for (const BuiltCase& built : BuiltCases()) {
    const std::string file = Id3v2("Front") + built.bytes;
    MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    const FormatParser* format = RecogniseFormat(source);
    ASSERT_NE(format, nullptr) << built.name;
    EXPECT_EQ(format->name, built.general.at("Format")) << built.name;
  }
}

}  // namespace
}  // namespace vxa::test
