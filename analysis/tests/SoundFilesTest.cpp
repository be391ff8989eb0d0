// Sun AU, CAF, AMR and Standard MIDI Files: golden tables of make-sounds.sh's fixtures (AU and
// CAF by ffmpeg, AMR narrow band by sox; AMR wide band, MIDI and the damaged copies written
// from the published layouts by forge-sounds.py). AU, CAF and AMR values cross-checked with
// ffprobe -show_format -show_streams; ffprobe and exiftool read no MIDI, whose play times are
// worked out from the events in forge-sounds.py.
#include <gtest/gtest.h>

#include <string>

#include "ContainerGolden.h"
#include "core/Source.h"
#include "formats/Analyser.h"

namespace vxa::test {
namespace {

FieldMap Mono8k(FieldMap changes) {
  return With({{"Channels", "1"}, {"SamplingRate", "8000"}}, changes);
}

FieldMap Au(FieldMap audio) {
  return With({{"Format", "PCM"}, {"FormatSettings", "Big / Signed"}}, Mono8k(audio));
}

FieldMap Amr(FieldMap changes) {
  return With(
      Mono8k({{"Format", "AMR"}, {"FormatProfile", "Narrow band"}, {"BitRateMode", "Constant"}}),
      changes);
}

FieldMap Midi(FieldMap changes) { return With({{"Format", "MIDI"}}, changes); }

std::vector<GoldenFile> Files() {
  return {
      // ffmpeg writes the title into the annotation as "Title=...".
      {"sounds/pcm16.au",
       {{Kind::General,
         {{"Format", "AU"},
          {"Duration", "250"},
          {"Title", "Au Title"},
          {"OverallBitRate", "129280"}}},
        {Kind::Audio, Au({{"BitRateMode", "Constant"},
                          {"CodecID", "3"},
                          {"BitDepth", "16"},
                          {"BitRate", "128000"},
                          {"SamplingCount", "2000"},
                          {"Duration", "250"}})}}},
      {"sounds/mulaw.au",
       {{Kind::General, {{"Format", "AU"}, {"Duration", "500"}, {"OverallBitRate", "64512"}}},
        {Kind::Audio, Mono8k({{"Format", "Mu-law"},
                              {"CodecID", "1"},
                              {"BitDepth", "8"},
                              {"BitRate", "64000"},
                              {"SamplingCount", "4000"},
                              {"Duration", "500"}})}}},
      {"sounds/alaw-stereo.au",
       {{Kind::General, {{"Format", "AU"}, {"Duration", "200"}, {"OverallBitRate", "177680"}}},
        {Kind::Audio,
         {{"Format", "A-law"},
          {"CodecID", "27"},
          {"Channels", "2"},
          {"SamplingRate", "11025"},
          {"BitDepth", "8"},
          {"BitRate", "176400"},
          {"SamplingCount", "2205"},
          {"Duration", "200"}}}}},
      // Written to a pipe: the data size is all ones, the data runs to the end.
      {"sounds/float32-unknown-size.au",
       {{Kind::General, {{"Format", "AU"}, {"Duration", "250"}, {"OverallBitRate", "257024"}}},
        {Kind::Audio, Au({{"BitRateMode", "Constant"},
                          {"CodecID", "6"},
                          {"FormatSettings", "Big / Float"},
                          {"BitDepth", "32"},
                          {"BitRate", "256000"},
                          {"SamplingCount", "2000"},
                          {"Duration", "250"}})}}},
      {"sounds/bad-cut-in-header.au", {{Kind::General, {{"Format", "AU"}}}, {Kind::Audio, {}}}},
      {"sounds/pcm16le-stereo.caf",
       {{Kind::General,
         {{"Format", "CAF"},
          {"FormatVersion", "1"},
          {"Duration", "250"},
          {"Title", "Caf Title"},
          {"Performer", "Caf Artist"},
          {"OverallBitRate", "261248"}}},
        {Kind::Audio,
         {{"BitRateMode", "Constant"},
          {"Format", "PCM"},
          {"CodecID", "lpcm"},
          {"FormatSettings", "Little / Signed"},
          {"Channels", "2"},
          {"ChannelLayout", "FL FR"},
          {"SamplingRate", "8000"},
          {"BitDepth", "16"},
          {"BitRate", "256000"},
          {"SamplingCount", "2000"},
          {"Duration", "250"}}}}},
      // Packets of 64 frames: 63 of them.
      {"sounds/ima4.caf",
       {{Kind::General,
         {{"Format", "CAF"},
          {"FormatVersion", "1"},
          {"Duration", "504"},
          {"OverallBitRate", "36063"}}},
        {Kind::Audio, Mono8k({{"Format", "ADPCM"},
                              {"CodecID", "ima4"},
                              {"ChannelLayout", "FC"},
                              {"BitDepth", "4"},
                              {"BitRate", "34000"},
                              {"SamplingCount", "4032"},
                              {"Duration", "504"}})}}},
      // Variable packets: the frame count from the packet table.
      {"sounds/alac.caf",
       {{Kind::General,
         {{"Format", "CAF"},
          {"FormatVersion", "1"},
          {"Duration", "512"},
          {"OverallBitRate", "33031"}}},
        {Kind::Audio, Mono8k({{"Format", "ALAC"},
                              {"CodecID", "alac"},
                              {"ChannelLayout", "FC"},
                              {"BitRate", "29469"},
                              {"SamplingCount", "4096"},
                              {"Duration", "512"}})}}},
      {"sounds/bad-cut-in-desc.caf",
       {{Kind::General, {{"Format", "CAF"}, {"FormatVersion", "1"}}}, {Kind::Audio, {}}}},
      // 15 frames of 32 bytes (12.2 kbit/s with their header bytes).
      {"sounds/nb-12k2.amr",
       {{Kind::General, {{"Format", "AMR"}, {"Duration", "300"}, {"OverallBitRate", "12960"}}},
        {Kind::Audio,
         Amr({{"BitRate", "12800"}, {"SamplingCount", "2400"}, {"Duration", "300"}})}}},
      {"sounds/nb-4k75.amr",
       {{Kind::General, {{"Format", "AMR"}, {"Duration", "200"}, {"OverallBitRate", "5440"}}},
        {Kind::Audio, Amr({{"BitRate", "5200"}, {"SamplingCount", "1600"}, {"Duration", "200"}})}}},
      {"sounds/wb-variable.amr",
       {{Kind::General, {{"Format", "AMR"}, {"Duration", "240"}, {"OverallBitRate", "15367"}}},
        {Kind::Audio, Amr({{"FormatProfile", "Wide band"},
                           {"SamplingRate", "16000"},
                           {"BitRateMode", "Variable"},
                           {"BitRate", "15067"},
                           {"SamplingCount", "3840"},
                           {"Duration", "240"}})}}},
      // Cut in the sixth frame: five whole frames (ffprobe reckons 106 ms from the bit rate).
      {"sounds/bad-cut-in-frame.amr",
       {{Kind::General, {{"Format", "AMR"}, {"Duration", "100"}, {"OverallBitRate", "14080"}}},
        {Kind::Audio, Amr({{"BitRate", "12800"}, {"SamplingCount", "800"}, {"Duration", "100"}})}}},
      {"sounds/format0-tempo-change.mid",
       {{Kind::General,
         {{"Format", "MIDI"},
          {"FormatProfile", "Format 0"},
          {"Duration", "1500"},
          {"Title", "Midi Title"},
          {"Copyright", "Midi Copyright"},
          {"OverallBitRate", "549"}}},
        {Kind::Audio, Midi({{"TrackCount", "1"}, {"Duration", "1500"}})}}},
      {"sounds/format1-three-tracks.mid",
       {{Kind::General,
         {{"Format", "MIDI"},
          {"FormatProfile", "Format 1"},
          {"Duration", "1200"},
          {"OverallBitRate", "633"}}},
        {Kind::Audio, Midi({{"TrackCount", "3"}, {"Duration", "1200"}})}}},
      {"sounds/format2-sequences.mid",
       {{Kind::General,
         {{"Format", "MIDI"},
          {"FormatProfile", "Format 2"},
          {"Duration", "1500"},
          {"OverallBitRate", "347"}}},
        {Kind::Audio, Midi({{"TrackCount", "2"}, {"Duration", "1500"}})}}},
      {"sounds/smpte-25.mid",
       {{Kind::General,
         {{"Format", "MIDI"},
          {"FormatProfile", "Format 0"},
          {"Duration", "1500"},
          {"OverallBitRate", "288"}}},
        {Kind::Audio, Midi({{"TrackCount", "1"}, {"Duration", "1500"}})}}},
      // A tempo of 0 is passed over: 120 beats a minute stand.
      {"sounds/bad-zero-tempo.mid",
       {{Kind::General,
         {{"Format", "MIDI"},
          {"FormatProfile", "Format 0"},
          {"Duration", "500"},
          {"OverallBitRate", "688"}}},
        {Kind::Audio, Midi({{"TrackCount", "1"}, {"Duration", "500"}})}}},
      // The track's length runs past the file: its events up to the cut.
      {"sounds/bad-track-past-end.mid",
       {{Kind::General,
         {{"Format", "MIDI"},
          {"FormatProfile", "Format 0"},
          {"Duration", "750"},
          {"OverallBitRate", "363"}}},
        {Kind::Audio, Midi({{"TrackCount", "1"}, {"Duration", "750"}})}}},
  };
}

class SoundFilesGolden : public testing::TestWithParam<GoldenFile> {};
TEST_P(SoundFilesGolden, EveryStreamHasEveryField) { ExpectGolden(GetParam()); }
INSTANTIATE_TEST_SUITE_P(SoundFiles, SoundFilesGolden, testing::ValuesIn(Files()), GoldenName);

// "#!AMR\n" and `count` 12.2 kbit/s frames (32 bytes with their header), every `silenceEvery`th
// one a silence descriptor (6 bytes) instead.
std::string AmrFrames(std::size_t count, std::size_t silenceEvery) {
  std::string file = "#!AMR\n";
  for (std::size_t i = 1; i <= count; ++i) {
    const bool silence = silenceEvery != 0 && i % silenceEvery == 0;
    file += static_cast<char>(((silence ? 8 : 7) << 3) | 0x04);
    file.append(silence ? 5 : 31, '\0');
  }
  return file;
}

MediaReport AnalyseText(const std::string& file) {
  MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
  return AnalyseSource(source);
}

// One mode throughout its first 24 KiB: the duration from the size, read no further. Other
// frames among them: walked to the end, for the exact count.
TEST(Amr, LongFilesOfOneModeAreTimedFromTheirSize) {
  const MediaReport constant = AnalyseText(AmrFrames(3000, 0));  // 60 s
  EXPECT_EQ(FieldOf(constant, Kind::Audio, 0, "Duration"), "60000");
  EXPECT_EQ(FieldOf(constant, Kind::Audio, 0, "SamplingCount"), "");
  EXPECT_EQ(FieldOf(constant, Kind::Audio, 0, "BitRateMode"), "Constant");

  const MediaReport withSilence = AnalyseText(AmrFrames(3000, 50));
  EXPECT_EQ(FieldOf(withSilence, Kind::Audio, 0, "Duration"), "60000");
  EXPECT_EQ(FieldOf(withSilence, Kind::Audio, 0, "SamplingCount"), "480000");
}

}  // namespace
}  // namespace vxa::test
