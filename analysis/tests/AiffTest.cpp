// AIFF and AIFF-C files: golden tables of every fixture from make-audio.sh (expected values
// cross-checked with ffprobe -show_format -show_streams and soxi), damaged copies with their
// partial outcome, and the 80-bit sampling rate at the edges of its encoding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "ContainerGolden.h"
#include "formats/riff/AiffExtended.h"

namespace vxa::test {
namespace {

const FieldMap kTextChunks = {
    {"Title", "Aiff Title"},
    {"Performer", "Aiff Author"},
    {"Comment", "Aiff comment"},
    {"Copyright", "CC0"},
};

FieldMap General(FieldMap changes) {
  return With({{"Format", "AIFF"}, {"Duration", "500"}}, changes);
}

FieldMap Aifc(FieldMap changes) { return General(With({{"FormatProfile", "AIFC"}}, changes)); }

// Big-endian 16-bit mono PCM at 8 kHz for half a second, in plain AIFF (no compression type).
FieldMap Pcm(FieldMap changes) {
  return With({{"Format", "PCM"},
               {"FormatSettings", "Big / Signed"},
               {"Channels", "1"},
               {"ChannelLayout", "FC"},
               {"SamplingRate", "8000"},
               {"BitDepth", "16"},
               {"BitRate", "128000"},
               {"BitRateMode", "Constant"},
               {"Duration", "500"}},
              changes);
}

// The text chunks' file: 16-bit stereo at 11025 Hz, 3308 sample frames.
FieldMap TextGeneral(FieldMap changes) {
  FieldMap fields = kTextChunks;
  fields["Format"] = "AIFF";
  fields["Duration"] = "300";
  return With(fields, changes);
}
const FieldMap kStereo11k = {{"Channels", "2"},
                             {"ChannelLayout", "FL FR"},
                             {"SamplingRate", "11025"},
                             {"BitRate", "352800"},
                             {"Duration", "300"}};

std::vector<GoldenFile> Files() {
  return {
      {"audio/pcm16-stereo-text.aiff",
       {{Kind::General, TextGeneral({{"OverallBitRate", "356106"}})},
        {Kind::Audio, Pcm(kStereo11k)}}},
      {"audio/sox-8bit.aif",
       {{Kind::General, General({{"Duration", "200"}, {"OverallBitRate", "179920"}})},
        {Kind::Audio, Pcm({{"FormatSettings", "Signed"},
                           {"SamplingRate", "22050"},
                           {"BitDepth", "8"},
                           {"BitRate", "176400"},
                           {"Duration", "200"}})}}},
      {"audio/pcm24-48k.aiff",
       {{Kind::General, General({{"Duration", "100"}, {"OverallBitRate", "1156320"}})},
        {Kind::Audio, Pcm({{"SamplingRate", "48000"},
                           {"BitDepth", "24"},
                           {"BitRate", "1152000"},
                           {"Duration", "100"}})}}},
      {"audio/sowt.aifc",
       {{Kind::General, Aifc({{"OverallBitRate", "129152"}})},
        {Kind::Audio, Pcm({{"CodecID", "sowt"}, {"FormatSettings", "Little / Signed"}})}}},
      {"audio/fl32.aifc",
       {{Kind::General, Aifc({{"Duration", "250"}, {"OverallBitRate", "258304"}})},
        {Kind::Audio, Pcm({{"CodecID", "fl32"},
                           {"FormatSettings", "Big / Float"},
                           {"BitDepth", "32"},
                           {"BitRate", "256000"},
                           {"Duration", "250"}})}}},
      // Compressed types: no sample size is shown (writers store the coded or the decoded one).
      {"audio/ulaw.aifc",
       {{Kind::General, Aifc({{"OverallBitRate", "65152"}})},
        {Kind::Audio, Pcm({{"Format", "Mu-law"},
                           {"BitRateMode", ""},
                           {"CodecID", "ulaw"},
                           {"FormatSettings", ""},
                           {"BitDepth", ""},
                           {"BitRate", "64000"}})}}},
      // IMA ADPCM counts packets of 64 sample frames: 63 packets are 504 ms.
      {"audio/ima4.aifc",
       {{Kind::General, Aifc({{"Duration", "504"}, {"OverallBitRate", "35143"}})},
        {Kind::Audio, Pcm({{"Format", "ADPCM"},
                           {"BitRateMode", ""},
                           {"CodecID", "ima4"},
                           {"FormatSettings", "IMA"},
                           {"BitDepth", ""},
                           {"BitRate", "34000"},
                           {"Duration", "504"}})}}},
      // An ID3 chunk (ID3v2.3, UTF-16 title).
      {"audio/id3-chunk.aiff",
       {{Kind::General, General({{"Title", "Aiff ID3 Ünïcødé"},
                                 {"Performer", "Aiff Artist"},
                                 {"Encoder", "Lavf59.27.100"},
                                 {"Duration", "250"},
                                 {"OverallBitRate", "134592"}})},
        {Kind::Audio, Pcm({{"Duration", "250"}})}}},

      // Cut inside COMM, after the NAME chunk that ffmpeg writes first.
      {"audio/bad-cut-in-comm.aiff",
       {{Kind::General, {{"Format", "AIFF"}, {"Title", "Aiff Title"}}}}},
      // Cut inside the sound data: COMM still tells the length.
      {"audio/bad-cut-in-ssnd.aiff",
       {{Kind::General, TextGeneral({{"OverallBitRate", "53325"}})},
        {Kind::Audio, Pcm(kStereo11k)}}},
      // A zero sampling rate: no rate, duration or bit rate.
      {"audio/bad-zero-rate.aiff",
       {{Kind::General, TextGeneral({{"Duration", ""}})},
        {Kind::Audio, Pcm({{"Channels", "2"},
                           {"ChannelLayout", "FL FR"},
                           {"SamplingRate", ""},
                           {"BitRate", ""},
                           {"Duration", ""}})}}},
  };
}

class AiffFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(AiffFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Aiff, AiffFixture, testing::ValuesIn(Files()), GoldenName);

struct ExtendedCase {
  const char* what;
  std::vector<std::uint8_t> bytes;
  std::optional<double> value;
};

TEST(AiffExtended, ValuesAtTheEdgesOfTheEncoding) {
  const std::vector<ExtendedCase> cases = {
      {"44100", {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 44100.0},
      {"48000", {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}, 48000.0},
      {"8000", {0x40, 0x0B, 0xFA, 0x00, 0, 0, 0, 0, 0, 0}, 8000.0},
      {"1", {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 1.0},
      // The classic Macintosh rate 22254.5454...: bits below the integer part are kept.
      {"22254.54", {0x40, 0x0D, 0xAD, 0xDD, 0x17, 0x45, 0xD1, 0x74, 0x5D, 0x17}, 22254.545454545},
      {"zero", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0},
      {"negative", {0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, -44100.0},
      {"all mantissa bits",
       {0x40, 0x3E, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       18446744073709551615.0},
      {"denormal, far below 1", {0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 1}, 0.0},
      {"largest exponent short of infinity", {0x7F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
      {"infinity", {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
      {"NaN", {0xFF, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
      {"nine bytes", {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0}, std::nullopt},
  };
  for (const ExtendedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto value = ExtendedToDouble(c.bytes);
    ASSERT_EQ(value.has_value(), c.value.has_value());
    if (value) {
      EXPECT_NEAR(*value, *c.value, std::fabs(*c.value) * 1e-12);
    }
  }
}

}  // namespace
}  // namespace vxa::test
