// ASF (WMV, WMA): golden tables of every stream of every fixture, cross-checked with ffprobe
// -show_format -show_streams (the duration is the play duration less the preroll, ffprobe's
// stream duration) and exiftool (the content descriptions).
#include <gtest/gtest.h>

#include <vector>

#include "ContainerGolden.h"

namespace vxa::test {
namespace {

const FieldMap kTags = {{"Title", "ASF Test"},
                        {"Performer", "The Testers"},
                        {"Copyright", "(c) Fixtures"},
                        {"Comment", "Made for tests"},
                        {"Genre", "Test"},
                        {"Album", "Fixtures Vol. 3"}};
const FieldMap kWmv2 = {
    {"ID", "1"}, {"Format", "WMV2"}, {"CodecID", "WMV2"}, {"Width", "64"}, {"Height", "48"}};
const FieldMap kGeneral = With(kTags, {{"Format", "ASF"}, {"Duration", "1046"}});

const std::vector<GoldenFile>& Files() {
  static const std::vector<GoldenFile> files = {
      {"asf/wmv2-wmav2.wmv",
       {{Kind::General, With(kGeneral, {{"OverallBitRate", "82761"}})},
        {Kind::Video, kWmv2},
        {Kind::Audio,
         {{"ID", "2"},
          {"Format", "WMA"},
          {"FormatProfile", "Version 2"},
          {"CodecID", "161"},
          {"Channels", "1"},
          {"SamplingRate", "44100"},
          {"BitRate", "32000"}}}}},
      {"asf/wmav2.wma",
       {{Kind::General,
         {{"Format", "ASF"},
          {"Duration", "1021"},
          {"Title", "Audio only"},
          {"OverallBitRate", "54582"}}},
        {Kind::Audio,
         {{"ID", "1"},
          {"Format", "WMA"},
          {"FormatProfile", "Version 2"},
          {"CodecID", "161"},
          {"Channels", "2"},
          {"SamplingRate", "22050"},
          {"BitRate", "24000"}}}}},
      // Cut inside the second stream's properties: what came before it.
      {"asf/bad-cut-header.wmv",
       {{Kind::General, With(kGeneral, {{"OverallBitRate", "6753"}})}, {Kind::Video, kWmv2}}},
      // An object size past the end of the header: the objects before it only.
      {"asf/bad-object-size.wmv",
       {{Kind::General, {{"Format", "ASF"}, {"Duration", "1046"}, {"OverallBitRate", "82761"}}}}},
  };
  return files;
}

class AsfFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(AsfFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Asf, AsfFixture, testing::ValuesIn(Files()), GoldenName);

}  // namespace
}  // namespace vxa::test
