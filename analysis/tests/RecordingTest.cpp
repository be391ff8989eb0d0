// Recording metadata: creation and modification times, places, devices, writing applications and
// display rotation of MP4, QuickTime, Matroska, AVI and WAVE files, as golden tables over the
// recordings/ fixtures (each checked against ffprobe: its creation_time is our EncodedDate in
// another notation, its displaymatrix rotation our Rotation counter-clockwise); the time and
// matrix arithmetic at its edges as tables over hand-made header boxes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ContainerGolden.h"
#include "core/DateTime.h"
#include "core/Source.h"
#include "formats/Analyser.h"
#include "formats/isobmff/IsoMediaBoxes.h"
#include "formats/isobmff/IsoMediaModel.h"

namespace vxa::test {
namespace {

// The one-second 64x48 H.264 track of every MP4 and QuickTime fixture.
const FieldMap kTinyVideo = {
    {"ID", "1"},
    {"Format", "AVC"},
    {"CodecID", "avc1"},
    {"FormatProfile", "High@L1"},
    {"FrameRateMode", "Constant"},
    {"ScanType", "Progressive"},
    {"ChromaSubsampling", "4:2:0"},
    {"Duration", "1000"},
    {"Default", "Yes"},
    {"BitRate", "8208"},
    {"BitDepth", "8"},
    {"Width", "64"},
    {"Height", "48"},
    {"DisplayWidth", "64"},
    {"DisplayHeight", "48"},
    {"DisplayAspectRatio", "1.333"},
    {"FrameRate", "5.000"},
    {"FrameCount", "5"},
};
const FieldMap kMp4General = {
    {"Format", "MPEG-4"},
    {"CodecID", "isom"},
    {"CompatibleBrands", "isom/iso2/avc1/mp41"},
    {"FormatProfile", "Base Media"},
    {"Duration", "1000"},
    {"Encoder", "Lavf59.27.100"},
};
const FieldMap kMovGeneral = {
    {"Format", "QuickTime"},      {"CodecID", "qt"},
    {"CompatibleBrands", "qt"},   {"Duration", "1000"},
    {"Encoder", "Lavf59.27.100"},
};

class RecordingGolden : public testing::TestWithParam<GoldenFile> {};

TEST_P(RecordingGolden, Fields) { ExpectGolden(GetParam()); }

const std::vector<GoldenFile>& Cases() {
  static const std::vector<GoldenFile> cases = {
      // ffprobe: creation_time 2024-05-06T07:08:09Z, location +48.8584+002.2945/ (from loci),
      // displaymatrix rotation -90.
      {"recordings/rotated-90.mp4",
       {{Kind::General, With(kMp4General, {{"EncodedDate", "2024-05-06 07:08:09 UTC"},
                                           {"TaggedDate", "2024-05-06 07:08:09 UTC"},
                                           {"Location", "+48.8584+002.2945/"},
                                           {"OverallBitRate", "15952"}})},
        {Kind::Video, With(kTinyVideo, {{"Rotation", "90"}})}}},
      // Apple's keys; rotation -180. The creation date key is the local time as written.
      {"recordings/apple-keys.mov",
       {{Kind::General, With(kMovGeneral, {{"EncodedDate", "2023-12-31 23:59:59 UTC"},
                                           {"TaggedDate", "2023-12-31 23:59:59 UTC"},
                                           {"RecordingDevice", "Apple iPhone 12"},
                                           {"WritingApplication", "17.1"},
                                           {"RecordedDate", "2024-01-01T00:59:59+0100"},
                                           {"Location", "+35.6586+139.7454+040.000/"},
                                           {"OverallBitRate", "20704"}})},
        {Kind::Video, With(kTinyVideo, {{"Rotation", "180"}})}}},
      // A (c)xyz location with an altitude.
      {"recordings/qt-location.mov",
       {{Kind::General, With(kMovGeneral, {{"EncodedDate", "2020-02-29 12:00:00 UTC"},
                                           {"TaggedDate", "2020-02-29 12:00:00 UTC"},
                                           {"Location", "-33.8568+151.2153+005.000/"},
                                           {"OverallBitRate", "15552"}})},
        {Kind::Video, kTinyVideo}}},
      // Android's keys; the modification time a day after the creation; a mirrored matrix,
      // which ffprobe shows as rotation -180 (a left-right mirror is an upside-down flip turned
      // half way round).
      {"recordings/android-mirrored.mp4",
       {{Kind::General, With(kMp4General, {{"EncodedDate", "2022-08-15 10:20:30 UTC"},
                                           {"TaggedDate", "2022-08-16 10:20:30 UTC"},
                                           {"RecordingDevice", "Google Pixel 7"},
                                           {"WritingApplication", "Android 13"},
                                           {"OverallBitRate", "17808"}})},
        {Kind::Video, With(kTinyVideo, {{"Rotation", "0 (mirrored)"}})}}},
      // ffprobe: creation_time 2021-03-04T05:06:07Z.
      {"recordings/date-utc.mkv",
       {{Kind::General,
         {{"Format", "Matroska"},
          {"CodecID", "matroska"},
          {"FormatVersion", "Version 4"},
          {"Duration", "1000"},
          {"Encoder", "Lavf59.27.100"},
          {"WritingApplication", "Lavf59.27.100"},
          {"WritingLibrary", "Lavf59.27.100"},
          {"EncodedDate", "2021-03-04 05:06:07 UTC"},
          {"OverallBitRate", "13464"}}},
        {Kind::Video,
         {{"ID", "1"},
          {"Format", "AVC"},
          {"CodecID", "V_MPEG4/ISO/AVC"},
          {"FormatProfile", "High@L1"},
          {"BitDepth", "8"},
          {"ScanType", "Progressive"},
          {"ChromaSubsampling", "4:2:0"},
          {"ColorRange", "Limited"},
          {"Width", "64"},
          {"Height", "48"},
          {"DisplayAspectRatio", "1.333"},
          {"FrameRate", "5.000"},
          {"Duration", "1000"},
          {"Language", "und"},
          {"Default", "No"},
          {"Forced", "No"}}}}},
      // ffprobe: creation_time 2019-05-04 13:14:15 (from IDIT), software Lavf59.27.100.
      {"recordings/idit-isft.avi",
       {{Kind::General,
         {{"Format", "AVI"},
          {"Duration", "1000"},
          {"RecordedDate", "2019-05-04 13:14:15"},
          {"Encoder", "Lavf59.27.100"},
          {"WritingApplication", "Lavf59.27.100"},
          {"OverallBitRate", "77696"}}},
        {Kind::Video,
         {{"ID", "0"},
          {"Format", "MJPEG"},
          {"CodecID", "MJPG"},
          {"Width", "64"},
          {"Height", "48"},
          {"ChromaSubsampling", "4:4:4"},
          {"BitDepth", "8"},
          {"MatrixCoefficients", "BT.601"},
          {"ColorRange", "Full"},
          {"DisplayAspectRatio", "1.333"},
          {"FrameRate", "5.000"},
          {"FrameCount", "5"},
          {"Duration", "1000"}}}}},
      // ffprobe: comment (the description), encoded_by (the originator), date and
      // creation_time, time_reference 28800000 samples at 8 kHz.
      {"recordings/bext.wav",
       {{Kind::General,
         {{"Format", "Wave"},
          {"Encoder", "Lavf59.27.100"},
          {"RecordedDate", "2024-05-06 07:08:09"},
          {"Comment", "Take 3, room tone"},
          {"WritingApplication", "Fixture Recorder"},
          {"Duration", "500"},
          {"OverallBitRate", "139008"}}},
        {Kind::Audio,
         {{"BitRateMode", "Constant"},
          {"ChannelLayout", "FC"},
          {"Format", "PCM"},
          {"CodecID", "0x0001"},
          {"FormatSettings", "Little / Signed"},
          {"Channels", "1"},
          {"SamplingRate", "8000"},
          {"BitDepth", "16"},
          {"BitRate", "128000"},
          {"TimeReference", "01:00:00.000"},
          {"Duration", "500"}}}}},
  };
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RecordingGolden, testing::ValuesIn(Cases()), GoldenName);

TEST(UtcText, EdgesOfTheCalendar) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "1970-01-01 00:00:00 UTC"},
      {-1, "1969-12-31 23:59:59 UTC"},
      {-kSeconds1904To1970, "1904-01-01 00:00:00 UTC"},
      {951782400, "2000-02-29 00:00:00 UTC"},
      {4107542399, "2100-02-28 23:59:59 UTC"},
      {4107542400, "2100-03-01 00:00:00 UTC"},
      {253402300799, "9999-12-31 23:59:59 UTC"},
      {253402300800, ""},
      {-62135596800, "0001-01-01 00:00:00 UTC"},
      {-62135596801, ""},
      {INT64_MIN, ""},
      {INT64_MAX, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UtcText(c.seconds), c.text) << c.seconds;
}

// A movie box of one movie header and one track whose header holds `matrix`; version 1 headers
// carry 64-bit times.
std::vector<std::uint8_t> MovieBox(int version, std::uint64_t created, std::uint64_t modified,
                                   const std::int32_t (&matrix)[4]) {
  std::vector<std::uint8_t> out;
  // Big-endian, `bytes` of at most 8; wider runs of zeros go through `zeros`.
  auto put = [&out](std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  auto zeros = [&out](std::size_t count) { out.insert(out.end(), count, 0); };
  auto box = [&](const char* type, auto body) {
    const std::size_t start = out.size();
    put(0, 4);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(type[i]));
    body();
    const std::size_t size = out.size() - start;
    for (int i = 0; i < 4; ++i) out[start + i] = static_cast<std::uint8_t>(size >> (8 * (3 - i)));
  };
  const int wide = version == 1 ? 8 : 4;
  box("mvhd", [&] {
    put(static_cast<std::uint64_t>(version) << 24, 4);
    put(created, wide);
    put(modified, wide);
    put(1000, 4);  // timescale
    put(0, wide);  // duration
    for (int i = 0; i < 80; ++i) out.push_back(0);
  });
  box("trak", [&] {
    box("mdia", [&] {
      box("hdlr", [&] {
        put(0, 8);
        for (char c : std::string("vide")) out.push_back(static_cast<std::uint8_t>(c));
        zeros(12 + 1);  // reserved, an empty name
      });
    });
    box("tkhd", [&] {
      put((static_cast<std::uint64_t>(version) << 24) | 1, 4);
      put(0, wide);  // the track's times stay unset
      put(0, wide);
      put(1, 4);  // ID
      put(0, 4);
      put(0, wide);
      put(0, 8);  // reserved
      put(0, 8);  // layer, alternate group, volume, reserved
      put(static_cast<std::uint32_t>(matrix[0]), 4);
      put(static_cast<std::uint32_t>(matrix[1]), 4);
      put(0, 4);
      put(static_cast<std::uint32_t>(matrix[2]), 4);
      put(static_cast<std::uint32_t>(matrix[3]), 4);
      put(0, 4);
      put(0, 4);
      put(0, 4);
      put(0x40000000, 4);
      put(64u << 16, 4);
      put(48u << 16, 4);
    });
  });
  return out;
}

TEST(MovieHeader, TimesOfBothVersions) {
  struct Case {
    int version;
    std::uint64_t created, modified;
  };
  const Case cases[] = {
      {0, 0, 0},
      {0, 0xFFFFFFFFu, 1},
      {1, 0x100000000ull, 0x7FFFFFFFFFFFFFFFull},
      {1, 0xFFFFFFFFFFFFFFFFull, 0},
  };
  for (const Case& c : cases) {
    iso::Movie movie;
    iso::ReadMovieBox(MovieBox(c.version, c.created, c.modified, {0x10000, 0, 0, 0x10000}), movie);
    EXPECT_EQ(movie.times.created, c.created) << c.version;
    EXPECT_EQ(movie.times.modified, c.modified) << c.version;
    ASSERT_EQ(movie.tracks.size(), 1u);
    EXPECT_EQ(movie.tracks[0].id, 1u);
    EXPECT_EQ(movie.tracks[0].displayWidthFixed, 64u << 16) << c.version;
  }
}

// The display matrix as the Video stream's Rotation: clockwise degrees, mirroring first.
TEST(MovieHeader, RotationFromTheMatrix) {
  constexpr std::int32_t one = 0x10000;
  struct Case {
    std::int32_t matrix[4];  // a, b, c, d
    const char* rotation;
  };
  const Case cases[] = {
      {{one, 0, 0, one}, ""},
      {{0, one, -one, 0}, "90"},  // what phones write for a portrait recording
      {{-one, 0, 0, -one}, "180"},
      {{0, -one, one, 0}, "270"},
      {{-one, 0, 0, one}, "0 (mirrored)"},
      {{0, -one, -one, 0}, "90 (mirrored)"},
      {{one, 0, 0, -one}, "180 (mirrored)"},
      {{0, one, one, 0}, "270 (mirrored)"},
      {{2 * one, 0, 0, 2 * one}, ""},     // scaled only
      {{0, 2 * one, -2 * one, 0}, "90"},  // scaled and turned
      {{0, 0, 0, 0}, ""},                 // no matrix at all
      {{46341, 46341, -46341, 46341}, "45"},
      {{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> file = {0,   0,   0,   16,  'f', 't', 'y', 'p',
                                      'i', 's', 'o', 'm', 0,   0,   0,   0};
    const std::vector<std::uint8_t> moov = MovieBox(0, 0, 0, c.matrix);
    const std::size_t size = moov.size() + 8;
    for (int i = 3; i >= 0; --i) file.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    file.insert(file.end(), {'m', 'o', 'o', 'v'});
    file.insert(file.end(), moov.begin(), moov.end());
    MemorySource source(file);
    const MediaReport report = AnalyseSource(source);
    ASSERT_EQ(report.Count(Kind::Video), 1u);
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Rotation"), c.rotation)
        << c.matrix[0] << " " << c.matrix[1] << " " << c.matrix[2] << " " << c.matrix[3];
  }
}

}  // namespace
}  // namespace vxa::test
