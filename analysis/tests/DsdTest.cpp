// DSF and DSDIFF files: golden tables of the fixtures that forge-dsd.py writes from the published
// layouts (expected values cross-checked with ffprobe -show_format -show_streams, which gives
// the rate of the bytes, an eighth of the 1-bit sampling rate shown here, and rounds DSF
// durations up to whole 4096-byte blocks), and damaged copies with their partial outcome.
#include <gtest/gtest.h>

#include "ContainerGolden.h"

namespace vxa::test {
namespace {

FieldMap DsfGeneral(FieldMap changes) {
  return With({{"Format", "DSF"}, {"FormatVersion", "1"}}, changes);
}
FieldMap DsfAudio(FieldMap changes) {
  return With({{"Format", "DSD"},
               {"FormatVersion", "1"},
               {"FormatSettings", "LSB first"},
               {"Channels", "2"},
               {"ChannelLayout", "FL FR"},
               {"SamplingRate", "2822400"},
               {"BitDepth", "1"},
               {"BitRate", "5644800"},
               {"SamplingCount", "28224"},
               {"Duration", "10"}},
              changes);
}
FieldMap DffGeneral(FieldMap changes) {
  return With({{"Format", "DSDIFF"}, {"FormatVersion", "1.5.0.0"}}, changes);
}
FieldMap DffAudio(FieldMap changes) {
  return With({{"Format", "DSD"},
               {"Channels", "2"},
               {"ChannelLayout", "FL FR"},
               {"SamplingRate", "2822400"},
               {"BitDepth", "1"},
               {"BitRate", "5644800"}},
              changes);
}

std::vector<GoldenFile> Files() {
  return {
      {"dsd/stereo-dsd64-id3.dsf",
       {{Kind::General, DsfGeneral({{"Duration", "10"},
                                    {"Title", "Dsf Title"},
                                    {"Performer", "Dsf Artist"},
                                    {"Album", "Dsf Album"},
                                    {"OverallBitRate", "6684000"}})},
        {Kind::Audio, DsfAudio({})}}},
      {"dsd/mono-dsd128-msb.dsf",
       {{Kind::General, DsfGeneral({{"Duration", "2"}, {"OverallBitRate", "16752890"}})},
        {Kind::Audio, DsfAudio({{"FormatSettings", "MSB first"},
                                {"Channels", "1"},
                                {"ChannelLayout", "FC"},
                                {"SamplingRate", "5644800"},
                                {"SamplingCount", "11289"},
                                {"Duration", "2"}})}}},
      {"dsd/stereo-dsd64.dff",
       {{Kind::General, DffGeneral({{"Duration", "2"}, {"OverallBitRate", "6165243"}})},
        {Kind::Audio, DffAudio({{"SamplingCount", "5640"}, {"Duration", "2"}})}}},
      // DST: the duration from the frame count at 75 frames a second, the bit rate from the
      // compressed chunk's 168 bytes.
      {"dsd/5.1-dst.dff",
       {{Kind::General,
         DffGeneral({{"Duration", "40"}, {"Title", "Dff Title"}, {"OverallBitRate", "73200"}})},
        {Kind::Audio, DffAudio({{"Format", "DST"},
                                {"CodecID", "DST"},
                                {"Channels", "6"},
                                {"ChannelLayout", "FL FR FC LFE SL SR"},
                                {"SamplingCount", "112896"},
                                {"BitRate", "33600"},
                                {"Duration", "40"}})}}},
      // Cut after the sampling rate: what precedes the cut stands.
      {"dsd/bad-cut-in-fmt.dsf",
       {{Kind::General, DsfGeneral({})},
        {Kind::Audio,
         DsfAudio(
             {{"FormatSettings", ""}, {"BitRate", ""}, {"SamplingCount", ""}, {"Duration", ""}})}}},
      {"dsd/bad-tag-past-end.dsf",
       {{Kind::General, DsfGeneral({{"Duration", "10"}, {"OverallBitRate", "6627200"}})},
        {Kind::Audio, DsfAudio({})}}},
      // The sound chunk claims 1410 bytes, 710 are there: the samples that are.
      {"dsd/bad-sound-past-end.dff",
       {{Kind::General, DffGeneral({{"Duration", "1"}, {"OverallBitRate", "6678355"}})},
        {Kind::Audio, DffAudio({{"SamplingCount", "2840"}, {"Duration", "1"}})}}},
  };
}

class DsdGolden : public testing::TestWithParam<GoldenFile> {};
TEST_P(DsdGolden, EveryStreamHasEveryField) { ExpectGolden(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Dsd, DsdGolden, testing::ValuesIn(Files()), GoldenName);

}  // namespace
}  // namespace vxa::test
