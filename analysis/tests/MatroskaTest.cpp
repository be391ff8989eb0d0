// Matroska and WebM: golden tables of every stream of every fixture (expected values of the
// ffmpeg-made files cross-checked with ffprobe -show_format -show_streams -show_chapters; the
// hand-built ones follow from how forge-containers.py builds them), EBML header edges, the
// bounded reading of a segment whose metadata lies behind a large cluster, and the first frames
// read from the first cluster for the tracks whose codec private data cannot tell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ContainerGolden.h"
#include "SegmentSource.h"
#include "core/Source.h"
#include "formats/Analyser.h"
#include "formats/matroska/MatroskaEbml.h"

namespace vxa::test {
namespace {

const FieldMap kH264General = {
    {"Format", "Matroska"},
    {"CodecID", "matroska"},
    {"FormatVersion", "Version 4"},
    {"Duration", "2022"},
    {"Title", "Röntgen Test"},
    {"Encoder", "Lavf"},
    {"WritingApplication", "Lavf"},
    {"WritingLibrary", "Lavf"},
    {"Performer", "The Testers"},
    {"Album", "Fixtures Vol. 1"},
    {"Track", "4"},
    {"RecordedDate", "2023-05-17"},
    {"Comment", "Made for tests"},
    {"Genre", "Documentary"},
};
const FieldMap kH264Video = {
    {"ID", "1"},
    {"Format", "AVC"},
    {"CodecID", "V_MPEG4/ISO/AVC"},
    {"FormatProfile", "Constrained Baseline@L1.1"},
    {"BitDepth", "8"},
    {"ScanType", "Progressive"},
    {"ChromaSubsampling", "4:2:0"},
    {"ColorRange", "Limited"},
    {"Width", "160"},
    {"Height", "120"},
    {"DisplayAspectRatio", "1.333"},
    {"FrameRate", "25.000"},
    {"Duration", "2021"},
    {"Language", "eng"},
    {"Title", "Main video"},
    {"Default", "Yes"},
    {"Forced", "No"},
};
const FieldMap kAacAudio = {
    {"BitRateMode", "Variable"},
    {"ID", "2"},
    {"Format", "AAC"},
    {"CodecID", "A_AAC"},
    {"FormatProfile", "LC"},
    {"Channels", "2"},
    {"ChannelLayout", "FL FR"},
    {"SamplingRate", "48000"},
    {"Duration", "2021"},
    {"Language", "ger"},
    {"Title", "Deutsch"},
    {"Default", "Yes"},
    {"Forced", "No"},
};
const FieldMap kOpusAudio = {
    {"BitRateMode", "Variable"}, {"ChannelLayout", "FC"}, {"ID", "3"},
    {"Format", "Opus"},          {"CodecID", "A_OPUS"},   {"Channels", "1"},
    {"SamplingRate", "48000"},   {"Duration", "2022"},    {"Language", "fre"},
    {"Title", "Français"},       {"Default", "No"},       {"Forced", "No"},
};
const FieldMap kSrtText = {
    {"ID", "4"},          {"Format", "UTF-8"}, {"CodecID", "S_TEXT/UTF8"},
    {"Duration", "1821"}, {"Language", "eng"}, {"Title", "Forced English"},
    {"Default", "No"},    {"Forced", "Yes"},
};
const FieldMap kThreeChapters = {
    {"EntryCount", "3"},
    {"Entry01Start", "00:00:00.000"},
    {"Entry01Title", "Opening"},
    {"Entry02Start", "00:00:00.700"},
    {"Entry02Title", "Middle part"},
    {"Entry03Start", "00:00:01.500"},
    {"Entry03Title", "Ende – Schluss"},
};
// The track statistics tags (DURATION) come with the Tags element; without it they are gone.
const FieldMap kNoDuration = {{"Duration", ""}};

FieldMap ManyChapters() {
  FieldMap fields = {{"EntryCount", "44"}};
  for (int i = 1; i <= kMaxListedEntries; ++i) {
    char start[40];  // room for any int in each field
    std::snprintf(start, sizeof start, "00:%02d:%02d.000", (i - 1) * 10 / 60, (i - 1) * 10 % 60);
    fields[EntryStartField(i)] = start;
    fields[EntryTitleField(i)] = "Chapter " + std::to_string(i);
  }
  return fields;
}

std::vector<GoldenStream> ManyTracks() {
  std::vector<GoldenStream> streams = {{Kind::General,
                                        {{"Format", "WebM"},
                                         {"CodecID", "webm"},
                                         {"FormatVersion", "Version 4"},
                                         {"Duration", "100"},
                                         {"OverallBitRate", "1345280"}}}};
  // A thousand entries in the file; the report keeps the first 64.
  for (int number = 1; number <= 64; ++number)
    streams.push_back({Kind::Audio,
                       {{"ID", std::to_string(number)},
                        {"Format", "Opus"},
                        {"CodecID", "A_OPUS"},
                        {"BitRateMode", "Variable"},
                        {"Language", "eng"},
                        {"Default", "Yes"},
                        {"Forced", "No"}}});
  return streams;
}

const std::vector<GoldenFile>& Files() {
  static const std::vector<GoldenFile> files = {
      {"matroska/h264-aac-opus-srt.mkv",
       {{Kind::General, With(kH264General, {{"OverallBitRate", "137618"}})},
        {Kind::Video, kH264Video},
        {Kind::Audio, kAacAudio},
        {Kind::Audio, kOpusAudio},
        {Kind::Text, kSrtText},
        {Kind::Chapters, kThreeChapters}}},
      {"matroska/vp8-vorbis.webm",
       {{Kind::General,
         {{"Format", "WebM"},
          {"CodecID", "webm"},
          {"FormatVersion", "Version 2"},
          {"Duration", "1503"},
          {"Encoder", "Lavf"},
          {"WritingApplication", "Lavf"},
          {"WritingLibrary", "Lavf"},
          {"OverallBitRate", "97900"}}},
        {Kind::Video,
         {{"ID", "1"},
          {"Format", "VP8"},
          {"CodecID", "V_VP8"},
          {"ColorRange", "Limited"},
          {"Width", "96"},
          {"Height", "64"},
          {"DisplayAspectRatio", "1.500"},
          {"FrameRate", "30.000"},
          {"Duration", "1503"},
          {"Language", "und"},
          {"Default", "No"},
          {"Forced", "No"}}},
        {Kind::Audio,
         {{"BitRateMode", "Variable"},
          {"ChannelLayout", "FC"},
          {"ID", "2"},
          {"Format", "Vorbis"},
          {"CodecID", "A_VORBIS"},
          {"Channels", "1"},
          {"SamplingRate", "44100"},
          {"Duration", "1503"},
          {"Language", "spa"},
          {"Default", "No"},
          {"Forced", "No"}}}}},
      // Stored at 96x72, shown at 128x72 (16:9), 24000/1001 frames per second; no CodecPrivate,
      // so profile 1, 8-bit 4:4:4 (ffprobe: gbrp) come from the first frame's header.
      {"matroska/vp9-opus.webm",
       {{Kind::General,
         {{"Format", "WebM"},
          {"CodecID", "webm"},
          {"FormatVersion", "Version 4"},
          {"Duration", "1008"},
          {"Encoder", "Lavf"},
          {"WritingApplication", "Lavf"},
          {"WritingLibrary", "Lavf"},
          {"OverallBitRate", "98976"}}},
        {Kind::Video,
         {{"ID", "1"},
          {"Format", "VP9"},
          {"CodecID", "V_VP9"},
          {"FormatProfile", "1"},
          {"ChromaSubsampling", "4:4:4"},
          {"BitDepth", "8"},
          {"ScanType", "Progressive"},
          {"MatrixCoefficients", "Identity"},
          {"ColorRange", "Full"},
          {"Width", "96"},
          {"Height", "72"},
          {"DisplayWidth", "128"},
          {"DisplayHeight", "72"},
          {"DisplayAspectRatio", "1.778"},
          {"FrameRate", "23.976"},
          {"Duration", "1008"},
          {"Language", "und"},
          {"Default", "No"},
          {"Forced", "No"}}},
        {Kind::Audio,
         {{"BitRateMode", "Variable"},
          {"ChannelLayout", "FL FR"},
          {"ID", "2"},
          {"Format", "Opus"},
          {"CodecID", "A_OPUS"},
          {"Channels", "2"},
          {"SamplingRate", "48000"},
          {"Duration", "1008"},
          {"Language", "und"},
          {"Default", "No"},
          {"Forced", "No"}}}}},
      {"matroska/av1.webm",
       {{Kind::General,
         {{"Format", "WebM"},
          {"CodecID", "webm"},
          {"FormatVersion", "Version 2"},
          {"Duration", "500"},
          {"Encoder", "Lavf"},
          {"WritingApplication", "Lavf"},
          {"WritingLibrary", "Lavf"},
          {"OverallBitRate", "31648"}}},
        {Kind::Video,
         {{"ID", "1"},
          {"Format", "AV1"},
          {"CodecID", "V_AV1"},
          {"FormatProfile", "High@L2.0"},
          {"BitDepth", "8"},
          {"ScanType", "Progressive"},
          {"ChromaSubsampling", "4:4:4"},
          {"ColorPrimaries", "BT.709"},
          {"TransferCharacteristics", "sRGB/sYCC"},
          {"MatrixCoefficients", "Identity"},
          {"ColorRange", "Full"},
          {"Width", "64"},
          {"Height", "64"},
          {"DisplayAspectRatio", "1.000"},
          {"FrameRate", "10.000"},
          {"Duration", "500"},
          {"Language", "und"},
          {"Default", "No"},
          {"Forced", "No"}}}}},
      {"matroska/hevc-flac-ass-vtt.mkv",
       {{Kind::General,
         {{"Format", "Matroska"},
          {"CodecID", "matroska"},
          {"FormatVersion", "Version 4"},
          {"Duration", "1800"},
          {"Encoder", "Lavf"},
          {"WritingApplication", "Lavf"},
          {"WritingLibrary", "Lavf"},
          {"OverallBitRate", "154947"}}},
        {Kind::Video,
         {{"ID", "1"},
          {"Format", "HEVC"},
          {"CodecID", "V_MPEGH/ISO/HEVC"},
          {"FormatProfile", "Format Range@L1@Main"},
          {"BitDepth", "8"},
          {"ScanType", "Progressive"},
          {"ChromaSubsampling", "4:4:4"},
          {"MatrixCoefficients", "Identity"},
          {"ColorRange", "Full"},
          {"Width", "96"},
          {"Height", "64"},
          {"DisplayAspectRatio", "1.500"},
          {"FrameRate", "10.000"},
          {"Duration", "1000"},
          {"Language", "und"},
          {"Default", "No"},
          {"Forced", "No"}}},
        // FLAC from 32-bit samples with 24 significant bits.
        {Kind::Audio,
         {{"ChannelLayout", "FC"},
          {"ID", "2"},
          {"Format", "FLAC"},
          {"CodecID", "A_FLAC"},
          {"Channels", "1"},
          {"SamplingRate", "96000"},
          {"BitDepth", "24"},
          {"Duration", "1000"},
          {"Language", "und"},
          {"Default", "No"},
          {"Forced", "No"}}},
        {Kind::Text,
         {{"ID", "3"},
          {"Format", "ASS"},
          {"CodecID", "S_TEXT/ASS"},
          {"Duration", "1800"},
          {"Language", "und"},
          {"Default", "Yes"},
          {"Forced", "No"}}},
        {Kind::Text,
         {{"ID", "4"},
          {"Format", "WebVTT"},
          {"CodecID", "D_WEBVTT/SUBTITLES"},
          {"Duration", "1800"},
          {"Language", "swe"},
          {"Default", "No"},
          {"Forced", "No"}}}}},
      // The bit depth a muxer stores for lossy audio is left out; 24-bit PCM keeps it, and plays
      // at 22050 x 2 x 24 bit/s (as ffprobe says). The MP3 and AC-3 tracks' bit rates, and the
      // AC-3 track's layout, come from their first frames (ffprobe: 48 kbit/s; 5.1(side),
      // 192 kbit/s).
      {"matroska/mpeg4-mp3-ac3-pcm.mkv",
       {{Kind::General,
         {{"Format", "Matroska"},
          {"CodecID", "matroska"},
          {"FormatVersion", "Version 4"},
          {"Duration", "1054"},
          {"Encoder", "Lavf"},
          {"WritingApplication", "Lavf"},
          {"WritingLibrary", "Lavf"},
          {"OverallBitRate", "1274945"}}},
        {Kind::Video,
         {{"ID", "1"},
          {"Format", "MPEG-4 Visual"},
          {"CodecID", "V_MPEG4/ISO/ASP"},
          {"FormatProfile", "Simple@L1"},
          {"BitDepth", "8"},
          {"ScanType", "Progressive"},
          {"ChromaSubsampling", "4:2:0"},
          {"ColorRange", "Limited"},
          {"Width", "112"},
          {"Height", "80"},
          {"DisplayAspectRatio", "1.400"},
          {"FrameRate", "15.000"},
          {"Duration", "1035"},
          {"Language", "und"},
          {"Default", "No"},
          {"Forced", "No"}}},
        {Kind::Audio,
         {{"ChannelLayout", "FC"},
          {"ID", "2"},
          {"Format", "MPEG Audio"},
          {"CodecID", "A_MPEG/L3"},
          {"FormatVersion", "Version 1"},
          {"FormatProfile", "Layer 3"},
          {"Channels", "1"},
          {"ChannelMode", "Mono"},
          {"SamplingRate", "32000"},
          {"BitRate", "48000"},
          {"Duration", "1035"},
          {"Language", "und"},
          {"Default", "Yes"},
          {"Forced", "No"}}},
        {Kind::Audio,
         {{"ID", "3"},
          {"Format", "AC-3"},
          {"CodecID", "A_AC3"},
          {"Channels", "6"},
          {"ChannelLayout", "FL FR FC LFE SL SR"},
          {"SamplingRate", "48000"},
          {"BitRate", "192000"},
          {"Duration", "1054"},
          {"Language", "und"},
          {"Default", "No"},
          {"Forced", "No"}}},
        {Kind::Audio,
         {{"BitRateMode", "Constant"},
          {"ID", "4"},
          {"Format", "PCM"},
          {"CodecID", "A_PCM/INT/LIT"},
          {"Channels", "2"},
          {"SamplingRate", "22050"},
          {"BitDepth", "24"},
          {"BitRate", "1058400"},
          {"Duration", "1035"},
          {"Language", "und"},
          {"Default", "No"},
          {"Forced", "No"}}}}},
      // Tracks, chapters and tags after the clusters: found through the SeekHead alone.
      {"matroska/seekhead-at-end.mkv",
       {{Kind::General, With(kH264General, {{"OverallBitRate", "137416"}})},
        {Kind::Video, kH264Video},
        {Kind::Audio, kAacAudio},
        {Kind::Audio, kOpusAudio},
        {Kind::Text, kSrtText},
        {Kind::Chapters, kThreeChapters}}},
      // A live stream: sizes unknown, no duration and no tags (nor their track statistics).
      {"matroska/live.mkv",
       {{Kind::General,
         {{"Format", "Matroska"},
          {"CodecID", "matroska"},
          {"FormatVersion", "Version 4"},
          {"Title", "Röntgen Test"},
          {"Encoder", "Lavf"},
          {"WritingApplication", "Lavf"},
          {"WritingLibrary", "Lavf"}}},
        {Kind::Video, With(kH264Video, kNoDuration)},
        {Kind::Audio, With(kAacAudio, kNoDuration)},
        {Kind::Audio, With(kOpusAudio, kNoDuration)},
        {Kind::Text, With(kSrtText, kNoDuration)},
        {Kind::Chapters, kThreeChapters}}},
      // Format defaults (timestamp scale, language, default flag), VFW/ACM compatibility tracks,
      // BCP 47 over ISO 639, an aspect-ratio display unit, HE-AAC's output rate, tag targets
      // (only level 50 and untargeted tags are the file's), and the default edition's chapters.
      {"matroska/defaults.mkv",
       {{Kind::General,
         {{"Format", "Matroska"},
          {"CodecID", "matroska"},
          {"FormatVersion", "Version 2"},
          {"Duration", "1500"},
          {"Encoder", "handmade"},
          {"WritingLibrary", "handmade"},
          {"Title", "Album-level title"},
          {"Performer", "Someone"},
          {"RecordedDate", "2001"},
          {"Track", "7"},
          {"Genre", "Jazz"},
          {"OverallBitRate", "6165"}}},
        {Kind::Video,
         {{"ID", "1"},
          {"Format", "MPEG-4 Visual"},
          {"CodecID", "V_MPEG4/ISO/ASP"},
          {"Width", "320"},
          {"Height", "240"},
          {"DisplayAspectRatio", "1.778"},
          {"FrameRate", "29.970"},
          {"FrameCount", "45"},
          {"BitDepth", "10"},
          {"Language", "eng"},
          {"Default", "Yes"},
          {"Forced", "No"}}},
        {Kind::Video,
         {{"ID", "3"},
          {"Format", "MS-MPEG4 v3"},
          {"CodecID", "V_MS/VFW/FOURCC"},
          {"Width", "176"},
          {"Height", "144"},
          {"DisplayWidth", "192"},
          {"DisplayHeight", "144"},
          {"DisplayAspectRatio", "1.333"},
          {"Language", "eng"},
          {"Title", "Ünïcode name"},
          {"Default", "Yes"},
          {"Forced", "No"}}},
        {Kind::Audio,
         {{"ID", "2"},
          {"Format", "AC-3"},
          {"CodecID", "A_MS/ACM"},
          {"Channels", "6"},
          {"SamplingRate", "48000"},
          {"BitRate", "384000"},
          {"Duration", "1500"},
          {"Language", "pt-BR"},
          {"Default", "No"},
          {"Forced", "Yes"}}},
        {Kind::Audio,
         {{"BitRateMode", "Constant"},
          {"ID", "4"},
          {"Format", "PCM"},
          {"CodecID", "A_PCM/INT/LIT"},
          {"Channels", "2"},
          {"SamplingRate", "44100"},
          {"BitDepth", "24"},
          {"BitRate", "2116800"},
          {"Language", "und"},
          {"Default", "Yes"},
          {"Forced", "No"}}},
        {Kind::Audio,
         {{"BitRateMode", "Variable"},
          {"ID", "7"},
          {"Format", "AAC"},
          {"CodecID", "A_AAC/MPEG4/LC/SBR"},
          {"FormatProfile", "HE-AAC"},
          {"Channels", "2"},
          {"SamplingRate", "48000"},
          {"Language", "eng"},
          {"Default", "Yes"},
          {"Forced", "No"}}},
        {Kind::Audio,
         {{"ID", "8"},
          {"CodecID", "A_FANCY"},
          {"Language", "eng"},
          {"Default", "Yes"},
          {"Forced", "No"}}},
        {Kind::Text,
         {{"ID", "5"},
          {"Format", "ASS"},
          {"CodecID", "S_TEXT/ASS"},
          {"Language", "jpn"},
          {"Title", "Karaoke"},
          {"Default", "No"},
          {"Forced", "No"}}},
        {Kind::Chapters,
         {{"EntryCount", "3"},
          {"Entry01Start", "00:00:00.000"},
          {"Entry01Title", "Intro"},
          {"Entry02Start", "00:00:00.500"},
          {"Entry02Title", "Intro detail"},
          {"Entry03Start", "01:02:03.456"},
          {"Entry03Title", "Late"}}}}},
      // 40 chapters and a chain of 100 nested ones, of which 4 levels are walked: 44 counted,
      // the first 32 listed.
      {"matroska/many-chapters.mkv",
       {{Kind::General,
         {{"Format", "Matroska"},
          {"CodecID", "matroska"},
          {"FormatVersion", "Version 4"},
          {"Duration", "420000"},
          {"OverallBitRate", "77"}}},
        {Kind::Chapters, ManyChapters()}}},
      {"matroska/many-tracks.mkv", ManyTracks()},
      // SeekHeads pointing at each other, at themselves, past the end and at the wrong element.
      {"matroska/seekhead-loop.webm",
       {{Kind::General,
         {{"Format", "WebM"},
          {"CodecID", "webm"},
          {"FormatVersion", "Version 4"},
          {"Duration", "1234"},
          {"Encoder", "loop writer"},
          {"WritingApplication", "loop writer"},
          {"OverallBitRate", "1938"}}},
        {Kind::Video,
         {{"ID", "1"},
          {"Format", "VP9"},
          {"CodecID", "V_VP9"},
          {"Width", "32"},
          {"Height", "16"},
          {"DisplayAspectRatio", "2.000"},
          {"Language", "eng"},
          {"Default", "Yes"},
          {"Forced", "No"}}}}},
      // Cut inside the second track entry: the info and the first track; the SeekHead's
      // chapters and tags lie past the end.
      {"matroska/cut-in-tracks.mkv",
       {{Kind::General,
         {{"Format", "Matroska"},
          {"CodecID", "matroska"},
          {"FormatVersion", "Version 4"},
          {"Duration", "2022"},
          {"Title", "Röntgen Test"},
          {"Encoder", "Lavf"},
          {"WritingApplication", "Lavf"},
          {"WritingLibrary", "Lavf"},
          {"OverallBitRate", "1780"}}},
        {Kind::Video, With(kH264Video, kNoDuration)}}},
      // Cut inside the EBML header's doc type: the cut value is not taken; the default is.
      {"matroska/cut-in-ebml-header.mkv",
       {{Kind::General, {{"Format", "Matroska"}, {"CodecID", "matroska"}}}}},
      // Motion JPEG without codec private data: ffprobe shows yuvj420p, bt470bg, pc, read from
      // the first frame.
      {"matroska/mjpeg.mkv",
       {{Kind::General,
         {{"Format", "Matroska"},
          {"CodecID", "matroska"},
          {"FormatVersion", "Version 4"},
          {"Duration", "400"},
          {"OverallBitRate", "29700"},
          {"Encoder", "Lavf"},
          {"WritingApplication", "Lavf"},
          {"WritingLibrary", "Lavf"}}},
        {Kind::Video,
         {{"ID", "1"},
          {"Format", "MJPEG"},
          {"CodecID", "V_MJPEG"},
          {"Width", "32"},
          {"Height", "32"},
          {"DisplayAspectRatio", "1.000"},
          {"FrameRate", "5.000"},
          {"Duration", "400"},
          {"BitDepth", "8"},
          {"Language", "und"},
          {"Default", "No"},
          {"Forced", "No"},
          {"ChromaSubsampling", "4:2:0"},
          {"MatrixCoefficients", "BT.601"},
          {"ColorRange", "Full"}}}}},
      // The segment and the second track entry claim far more than the file holds: the entry
      // swallows the two after it.
      {"matroska/sizes-too-large.mkv",
       {{Kind::General, With(kH264General, {{"OverallBitRate", "137618"}})},
        {Kind::Video, kH264Video},
        {Kind::Audio, kAacAudio},
        {Kind::Chapters, kThreeChapters}}},
      // Garbage over the Info ID (the SeekHead leads past it to the rest, but not to the info)
      // and over the third track entry's header (which ends the track list).
      {"matroska/garbage-ids.mkv",
       {{Kind::General, With(kH264General, {{"Duration", ""},
                                            {"Title", ""},
                                            {"Encoder", ""},
                                            {"WritingApplication", ""},
                                            {"WritingLibrary", ""}})},
        {Kind::Video, kH264Video},
        {Kind::Audio, kAacAudio},
        {Kind::Chapters, kThreeChapters}}},
  };
  return files;
}

class MatroskaFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(MatroskaFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Matroska, MatroskaFixture, testing::ValuesIn(Files()), GoldenName);

// EBML element headers at the edges of their encodings.
struct HeaderCase {
  std::vector<std::uint8_t> bytes;
  bool valid;
  std::uint32_t id;
  std::uint64_t size;
  bool unknownSize;
  std::size_t length;
};

TEST(MatroskaEbml, ElementHeadersAtTheEdgesOfTheirEncodings) {
  const std::vector<HeaderCase> cases = {
      {{0x80, 0x80}, true, 0x80, 0, false, 2},          // shortest ID, empty
      {{0xEC, 0xFE}, true, 0xEC, 126, false, 2},        // largest 1-byte size
      {{0xEC, 0xFF}, true, 0xEC, 0, true, 2},           // all ones: unknown
      {{0xEC, 0x40, 0x7F}, true, 0xEC, 127, false, 3},  // 127 needs two bytes
      {{0x1A, 0x45, 0xDF, 0xA3, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
       true,
       0x1A45DFA3,
       1,
       false,
       12},  // longest ID and size
      {{0x18, 0x53, 0x80, 0x67, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       true,
       0x18538067,
       0,
       true,
       12},  // 8-byte unknown size
      {{0x18, 0x53, 0x80, 0x67, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE},
       true,
       0x18538067,
       0x00FFFFFFFFFFFFFEull,
       false,
       12},                                                           // largest known size
      {{0x00, 0x81}, false, 0, 0, false, 0},                          // no length marker in ID
      {{0x08, 0x00, 0x00, 0x00, 0x00, 0x81}, false, 0, 0, false, 0},  // 5-byte ID
      {{0xEC, 0x00, 0x00}, false, 0, 0, false, 0},                    // no length marker in size
      {{0x1A, 0x45, 0xDF}, false, 0, 0, false, 0},                    // cut inside the ID
      {{0xEC, 0x40}, false, 0, 0, false, 0},                          // cut inside the size
      {{}, false, 0, 0, false, 0},
  };
  for (const HeaderCase& c : cases) {
    ByteReader reader(c.bytes);
    ebml::ElementHeader header;
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    ASSERT_EQ(ebml::ReadElementHeader(reader, header), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(header.id, c.id);
    EXPECT_EQ(header.unknownSize, c.unknownSize);
    if (!c.unknownSize) {
      EXPECT_EQ(header.size, c.size);
    }
    EXPECT_EQ(header.headerLength, c.length);
  }
}

// A hand-built segment for the reading-cost test.
std::vector<std::uint8_t> Element(std::uint32_t id, const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> bytes;
  for (int shift = 24; shift >= 0; shift -= 8)
    if ((id >> shift) != 0) bytes.push_back(static_cast<std::uint8_t>(id >> shift));
  bytes.push_back(0x01);  // an 8-byte size
  const std::uint64_t size = payload.size();
  for (int shift = 48; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<std::uint8_t>(size >> shift));
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<std::uint8_t> Text(std::string_view text) { return {text.begin(), text.end()}; }

// A SeekHead entry: the element's ID and its position in the segment, in a fixed 8 bytes.
std::vector<std::uint8_t> Seek(std::uint32_t id, std::uint64_t position) {
  std::vector<std::uint8_t> where;
  for (int shift = 56; shift >= 0; shift -= 8)
    where.push_back(static_cast<std::uint8_t>(position >> shift));
  return Element(
      ebml::kSeek,
      Concat({Element(ebml::kSeekId,
                      {static_cast<std::uint8_t>(id >> 24), static_cast<std::uint8_t>(id >> 16),
                       static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)}),
              Element(ebml::kSeekPosition, where)}));
}

std::string AsString(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

TEST(MatroskaReading, SeeksPastLargeClustersInsteadOfReadingThem) {
  // Tracks and Tags behind 8 MiB of clusters; the SeekHead (with fixed 8-byte positions) leads
  // there. The analysis must find them and read little more than the head.
  const std::vector<std::uint8_t> cluster =
      Element(ebml::kCluster, std::vector<std::uint8_t>(8u << 20, 0xA3));
  const std::vector<std::uint8_t> tracks = Element(
      ebml::kTracks, Element(ebml::kTrackEntry, Concat({Element(ebml::kTrackNumber, {5}),
                                                        Element(ebml::kTrackType, {2}),
                                                        Element(ebml::kCodecId, Text("A_FLAC"))})));
  const std::vector<std::uint8_t> tags = Element(
      ebml::kTags,
      Element(ebml::kTag,
              Element(ebml::kSimpleTag, Concat({Element(ebml::kTagName, Text("ARTIST")),
                                                Element(ebml::kTagString, Text("Far Away"))}))));
  const auto seek = Seek;
  const std::size_t seekHeadLength =
      Element(ebml::kSeekHead, Concat({seek(0, 0), seek(0, 0)})).size();
  const std::uint64_t tracksAt = seekHeadLength + cluster.size();
  const std::vector<std::uint8_t> seekHead =
      Element(ebml::kSeekHead,
              Concat({seek(ebml::kTracks, tracksAt), seek(ebml::kTags, tracksAt + tracks.size())}));
  ASSERT_EQ(seekHead.size(), seekHeadLength);
  const std::vector<std::uint8_t> file =
      Concat({Element(ebml::kEbml, Element(ebml::kDocType, Text("matroska"))),
              Element(ebml::kSegment, Concat({seekHead, cluster, tracks, tags}))});

  MemorySource source(file);
  const MediaReport report = AnalyseSource(source);
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Performer"), "Far Away");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "ID"), "5");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Format"), "FLAC");
  EXPECT_LT(source.BytesRead(), kHeadSize + 4096);
}

TEST(MatroskaReading, FollowsSeekHeadsToCuesAndTagsBehind100MiBOfClusters) {
  // A segment as muxers write a long recording: a SeekHead, Info and Tracks, then 100 MiB of
  // clusters, then Cues, Tags and a second SeekHead that indexes them. The clusters are zeros of
  // a synthetic file: only the bytes around them exist.
  constexpr std::uint64_t kClusterBytes = 100ull << 20;
  constexpr std::uint64_t kClusters = 50;
  const std::vector<std::uint8_t> info = Element(
      ebml::kInfo, Concat({Element(ebml::kTimestampScale, {0x0F, 0x42, 0x40}),
                           Element(ebml::kDuration, {0x4A, 0x5B, 0xBA, 0x00})}));  // 3.6e6 ms
  const std::vector<std::uint8_t> tracks = Element(
      ebml::kTracks,
      Concat({Element(ebml::kTrackEntry,
                      Concat({Element(ebml::kTrackNumber, {1}), Element(ebml::kTrackType, {1}),
                              Element(ebml::kCodecId, Text("V_VP9"))})),
              Element(ebml::kTrackEntry,
                      Concat({Element(ebml::kTrackNumber, {2}), Element(ebml::kTrackType, {2}),
                              Element(ebml::kCodecId, Text("A_OPUS"))}))}));
  const std::vector<std::uint8_t> cues = Element(ebml::kCues, std::vector<std::uint8_t>(4096, 0));
  const std::vector<std::uint8_t> tags = Element(
      ebml::kTags,
      Element(ebml::kTag,
              Element(ebml::kSimpleTag, Concat({Element(ebml::kTagName, Text("ARTIST")),
                                                Element(ebml::kTagString, Text("Far Away"))}))));
  const std::size_t seekHeadLength =
      Element(ebml::kSeekHead, Concat({Seek(0, 0), Seek(0, 0), Seek(0, 0)})).size();
  // Positions within the segment's payload.
  const std::uint64_t infoAt = seekHeadLength;
  const std::uint64_t clustersAt = infoAt + info.size() + tracks.size();
  const std::uint64_t cuesAt = clustersAt + kClusterBytes;
  const std::uint64_t tagsAt = cuesAt + cues.size();
  const std::uint64_t lastSeekHeadAt = tagsAt + tags.size();
  const std::vector<std::uint8_t> firstSeekHead = Element(
      ebml::kSeekHead, Concat({Seek(ebml::kInfo, infoAt), Seek(ebml::kTracks, infoAt + info.size()),
                               Seek(ebml::kSeekHead, lastSeekHeadAt)}));
  const std::vector<std::uint8_t> lastSeekHead =
      Element(ebml::kSeekHead, Concat({Seek(ebml::kCues, cuesAt), Seek(ebml::kTags, tagsAt)}));
  ASSERT_EQ(firstSeekHead.size(), seekHeadLength);
  const std::uint64_t segmentSize = lastSeekHeadAt + lastSeekHead.size();

  // The segment header, with its 8-byte size: Element() of an empty payload, size patched.
  std::vector<std::uint8_t> segmentHeader = Element(ebml::kSegment, {});
  for (int i = 0; i < 7; ++i)
    segmentHeader[segmentHeader.size() - 1 - i] = static_cast<std::uint8_t>(segmentSize >> (8 * i));
  const std::vector<std::uint8_t> ebmlHeader =
      Element(ebml::kEbml, Element(ebml::kDocType, Text("matroska")));
  const std::uint64_t dataAt = ebmlHeader.size() + segmentHeader.size();
  std::vector<std::pair<std::uint64_t, std::string>> segments = {
      {0, AsString(Concat({ebmlHeader, segmentHeader, firstSeekHead, info, tracks}))},
      {dataAt + cuesAt, AsString(Concat({cues, tags, lastSeekHead}))}};
  // Cluster headers with their sizes; their payloads are the zeros between the segments.
  for (std::uint64_t n = 0; n < kClusters; ++n) {
    std::vector<std::uint8_t> header = Element(ebml::kCluster, {});
    const std::uint64_t payload = kClusterBytes / kClusters - header.size();
    for (int i = 0; i < 7; ++i)
      header[header.size() - 1 - i] = static_cast<std::uint8_t>(payload >> (8 * i));
    segments.emplace_back(dataAt + clustersAt + n * (kClusterBytes / kClusters), AsString(header));
  }

  SegmentSource source(dataAt + segmentSize, std::move(segments));
  const MediaReport report = AnalyseSource(source);
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Duration"), "3600000");
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Performer"), "Far Away");
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Format"), "VP9");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Format"), "Opus");
  // The head, the second SeekHead and the Tags, and for the VP9 track without codec private
  // data the first cluster's first element header: the clusters and the Cues are not read.
  EXPECT_LT(source.BytesRead(), kHeadSize + 1024);
}

// An AC-3 sync frame of 300 bytes (only its header matters): 48 kHz, 192 kbit/s, 3/2 with LFE.
std::vector<std::uint8_t> Ac3Frame() {
  std::vector<std::uint8_t> frame = {0x0B, 0x77, 0x00, 0x00, 0x14, 0x40, 0xE1};
  frame.resize(300, 0x00);
  return frame;
}

// A block of track `track` with `flags` (lacing in bits 1 and 2) and its data.
std::vector<std::uint8_t> Block(std::uint8_t track, std::uint8_t flags,
                                const std::vector<std::uint8_t>& data) {
  return Concat({{static_cast<std::uint8_t>(0x80 | track), 0x00, 0x00, flags}, data});
}

std::vector<std::uint8_t> SimpleBlock(std::uint8_t track, std::uint8_t flags,
                                      const std::vector<std::uint8_t>& data) {
  return Element(ebml::kSimpleBlock, Block(track, flags, data));
}

std::vector<std::uint8_t> Compression(const std::vector<std::uint8_t>& settings) {
  return Element(ebml::kContentEncodings,
                 Element(ebml::kContentEncoding, Element(ebml::kContentCompression, settings)));
}

struct FirstFrameCase {
  const char* what;
  std::vector<std::uint8_t> encodings;  // the AC-3 track's ContentEncodings
  std::vector<std::uint8_t> clusters;   // the segment's elements after Tracks
  bool read;                            // the frame's parameters are reported
};

// The AC-3 track (1) of a segment whose only other track is VP8 video (2): its layout and bit
// rate come from its first block in the first cluster, however the block stores the frame.
TEST(MatroskaReading, ReadsTheFirstFrameOfTracksWithoutCodecPrivateData) {
  const std::vector<std::uint8_t> frame = Ac3Frame();
  const std::vector<std::uint8_t> timecode = Element(0xE7, {0x00});
  const auto cluster = [&](const std::vector<std::uint8_t>& payload) {
    return Element(ebml::kCluster, Concat({timecode, payload}));
  };
  std::vector<std::uint8_t> unknownSize = Element(ebml::kCluster, {});
  std::fill(unknownSize.end() - 7, unknownSize.end(), 0xFF);
  const std::vector<std::uint8_t> stripped(frame.begin() + 2, frame.end());
  const std::vector<FirstFrameCase> cases = {
      {"a SimpleBlock", {}, cluster(SimpleBlock(1, 0x80, frame)), true},
      {"after the video track's block",
       {},
       cluster(Concat({SimpleBlock(2, 0x80, {0x10, 0x02, 0x00}), SimpleBlock(1, 0x80, frame)})),
       true},
      {"two frames in Xiph lacing (a size of 255 and 45)",
       {},
       cluster(SimpleBlock(1, 0x82, Concat({{0x01, 0xFF, 0x2D}, frame, frame}))),
       true},
      {"three frames in EBML lacing (300, then a difference of 0)",
       {},
       cluster(SimpleBlock(1, 0x86, Concat({{0x02, 0x41, 0x2C, 0xBF}, frame, frame, frame}))),
       true},
      {"two frames in fixed lacing",
       {},
       cluster(SimpleBlock(1, 0x84, Concat({{0x01}, frame, frame}))),
       true},
      {"a Block in a BlockGroup, before its duration",
       {},
       cluster(Element(ebml::kBlockGroup,
                       Concat({Element(ebml::kBlock, Block(1, 0x00, frame)), Element(0x9B, {1})}))),
       true},
      {"a cluster of unknown size, then Cues",
       {},
       Concat({unknownSize, timecode, SimpleBlock(1, 0x80, frame), Element(ebml::kCues, {})}),
       true},
      {"its sync word removed by header stripping",
       Compression(Concat({Element(ebml::kContentCompAlgo, {3}),
                           Element(ebml::kContentCompSettings, {0x0B, 0x77})})),
       cluster(SimpleBlock(1, 0x80, stripped)), true},
      {"zlib compression, the default algorithm", Compression({}),
       cluster(SimpleBlock(1, 0x80, frame)), false},
      {"encrypted",
       Element(ebml::kContentEncodings,
               Element(ebml::kContentEncoding,
                       Element(ebml::kContentEncryption, Element(0x47E1, {5})))),
       cluster(SimpleBlock(1, 0x80, frame)), false},
      {"in the second cluster only",
       {},
       Concat({cluster(SimpleBlock(2, 0x80, {0x10, 0x02, 0x00})),
               cluster(SimpleBlock(1, 0x80, frame))}),
       false},
      {"a block cut short before its flags", {}, cluster({0xA3, 0x82, 0x81, 0x00}), false},
  };
  for (const FirstFrameCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> tracks = Element(
        ebml::kTracks,
        Concat({Element(ebml::kTrackEntry,
                        Concat({Element(ebml::kTrackNumber, {1}), Element(ebml::kTrackType, {2}),
                                Element(ebml::kCodecId, Text("A_AC3")), c.encodings})),
                Element(ebml::kTrackEntry,
                        Concat({Element(ebml::kTrackNumber, {2}), Element(ebml::kTrackType, {1}),
                                Element(ebml::kCodecId, Text("V_VP8"))}))}));
    const std::vector<std::uint8_t> file =
        Concat({Element(ebml::kEbml, Element(ebml::kDocType, Text("matroska"))),
                Element(ebml::kSegment, Concat({tracks, c.clusters}))});
    MemorySource source(file);
    const MediaReport report = AnalyseSource(source);
    ASSERT_EQ(report.Count(Kind::Audio), 1u);
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Format"), "AC-3");
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Channels"), c.read ? "6" : "");
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "ChannelLayout"), c.read ? "FL FR FC LFE SL SR" : "");
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "BitRate"), c.read ? "192000" : "");
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "SamplingRate"), c.read ? "48000" : "");
    EXPECT_EQ(report.Count(Kind::Video), 1u);
  }
}

// AV1 OBUs: a sequence header (128x72, Main 10-bit), content light levels of `cll` and `fall`,
// and a Display P3 mastering display of 0.0001 to 1000 cd/m2.
const std::vector<std::uint8_t> kAv1Sequence = {0x0A, 0x0D, 0x00, 0x00, 0x00, 0x03, 0x37, 0xF8,
                                                0xE0, 0x17, 0xC2, 0x84, 0x88, 0x04, 0x82};
std::vector<std::uint8_t> Av1ContentLight(std::uint16_t cll, std::uint16_t fall) {
  return {0x2A,
          0x06,
          0x01,
          static_cast<std::uint8_t>(cll >> 8),
          static_cast<std::uint8_t>(cll),
          static_cast<std::uint8_t>(fall >> 8),
          static_cast<std::uint8_t>(fall),
          0x80};
}
const std::vector<std::uint8_t> kAv1MasteringDisplay = {
    0x2A, 0x1A, 0x02, 0xAE, 0x14, 0x51, 0xEC, 0x43, 0xD7, 0xB0, 0xA4, 0x26, 0x66, 0x0F,
    0x5C, 0x50, 0x0D, 0x54, 0x39, 0x00, 0x03, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x02, 0x80};

// An AV1 track's HDR metadata: what its CodecPrivate's configuration OBUs and its Colour
// element hold stands; what they lack comes from the metadata OBUs of its first frame, which
// here says 4000 and 800 for the light level.
TEST(MatroskaReading, ReadsAv1HdrMetadataFromTheFirstFrameWhereTheTrackHasNone) {
  const std::vector<std::uint8_t> av1C = {0x81, 0x00, 0x4C, 0x00};
  const std::vector<std::uint8_t> frame =
      Concat({kAv1Sequence, Av1ContentLight(4000, 800), kAv1MasteringDisplay});
  const std::vector<std::uint8_t> colourLight = Element(
      ebml::kVideo, Element(ebml::kColour, Concat({Element(ebml::kMaxCll, {0x03, 0xE8}),
                                                   Element(ebml::kMaxFall, {0x01, 0x90})})));
  const struct {
    const char* what;
    std::vector<std::uint8_t> codecPrivate;
    std::vector<std::uint8_t> video;  // the track's Video element
    const char* maxCll;
    const char* maxFall;
  } cases[] = {
      {"a sequence header only", Concat({av1C, kAv1Sequence}), {}, "4000", "800"},
      {"no CodecPrivate", {}, {}, "4000", "800"},
      {"the light level in CodecPrivate",
       Concat({av1C, kAv1Sequence, Av1ContentLight(1000, 400)}),
       {},
       "1000",
       "400"},
      {"both in CodecPrivate",
       Concat({av1C, kAv1Sequence, Av1ContentLight(1000, 400), kAv1MasteringDisplay}),
       {},
       "1000",
       "400"},
      {"the light level in Colour", Concat({av1C, kAv1Sequence}), colourLight, "1000", "400"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> entry =
        Concat({Element(ebml::kTrackNumber, {1}), Element(ebml::kTrackType, {1}),
                Element(ebml::kCodecId, Text("V_AV1")), c.video});
    if (!c.codecPrivate.empty())
      entry = Concat({entry, Element(ebml::kCodecPrivate, c.codecPrivate)});
    const std::vector<std::uint8_t> file = Concat(
        {Element(ebml::kEbml, Element(ebml::kDocType, Text("matroska"))),
         Element(ebml::kSegment,
                 Concat({Element(ebml::kTracks, Element(ebml::kTrackEntry, entry)),
                         Element(ebml::kCluster,
                                 Concat({Element(0xE7, {0x00}), SimpleBlock(1, 0x80, frame)}))}))});
    MemorySource source(file);
    const MediaReport report = AnalyseSource(source);
    ASSERT_EQ(report.Count(Kind::Video), 1u);
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Width"), "128");
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "BitDepth"), "10");
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "HDRFormat"),
              "SMPTE ST 2086, Display P3, 0.0001 to 1000 cd/m2");
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "MaxCLL"), c.maxCll);
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "MaxFALL"), c.maxFall);
  }
}

// A first cluster of 10 MiB of another track's blocks before the AC-3 track's first one: the walk
// looks at a bounded number of its elements, reads their headers only, and gives up.
TEST(MatroskaReading, LooksAtABoundedPartOfTheFirstCluster) {
  std::vector<std::uint8_t> blocks;
  const std::vector<std::uint8_t> other = SimpleBlock(2, 0x80, std::vector<std::uint8_t>(1024, 0));
  for (int i = 0; i < 10240; ++i) blocks.insert(blocks.end(), other.begin(), other.end());
  const std::vector<std::uint8_t> frame = Ac3Frame();
  const std::vector<std::uint8_t> tracks = Element(
      ebml::kTracks,
      Concat({Element(ebml::kTrackEntry,
                      Concat({Element(ebml::kTrackNumber, {1}), Element(ebml::kTrackType, {2}),
                              Element(ebml::kCodecId, Text("A_AC3"))})),
              Element(ebml::kTrackEntry,
                      Concat({Element(ebml::kTrackNumber, {2}), Element(ebml::kTrackType, {1}),
                              Element(ebml::kCodecId, Text("V_VP8"))}))}));
  const std::vector<std::uint8_t> file =
      Concat({Element(ebml::kEbml, Element(ebml::kDocType, Text("matroska"))),
              Element(ebml::kSegment,
                      Concat({tracks, Element(ebml::kCluster,
                                              Concat({blocks, SimpleBlock(1, 0x80, frame)}))}))});
  MemorySource source(file);
  const MediaReport report = AnalyseSource(source);
  ASSERT_EQ(report.Count(Kind::Audio), 1u);
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Format"), "AC-3");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "BitRate"), "");
  // 4096 block headers, about 1 KiB apart: a page of 4 KiB read for every fourth one.
  EXPECT_LT(source.BytesRead(), kHeadSize + (4096u + 64u) * 1040u);
}

// An MPEG-1 Layer III frame (48 kHz, 128 kbit/s, stereo: 384 bytes) with, in its side
// information's place, the VBR header `tag` whose flags say a frame count and a byte count.
std::vector<std::uint8_t> Mp3Frame(std::string_view tag, std::uint32_t frames,
                                   std::uint32_t bytes) {
  std::vector<std::uint8_t> frame = {0xFF, 0xFB, 0x94, 0x00};
  frame.resize(36, 0x00);
  if (!tag.empty()) {
    frame.insert(frame.end(), tag.begin(), tag.end());
    const std::uint32_t flags = (frames != 0 ? 1 : 0) | (bytes != 0 ? 2 : 0);
    std::vector<std::uint32_t> words = {flags};
    if (frames != 0) words.push_back(frames);
    if (bytes != 0) words.push_back(bytes);
    for (const std::uint32_t word : words)
      for (int shift = 24; shift >= 0; shift -= 8)
        frame.push_back(static_cast<std::uint8_t>(word >> shift));
  }
  frame.resize(384, 0x00);
  return frame;
}

// An MP3 track's bit rate from its first frame: the header's, unless a VBR header there gives
// the stream's average (100 frames of 24 ms in 48000 bytes: 160 kbit/s); one that counts no
// bytes gives none.
TEST(MatroskaReading, ReadsMpegAudioFromItsFirstFrame) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> frame;
    const char* bitRate;
  };
  const std::vector<Case> cases = {
      {"no VBR header", Mp3Frame("", 0, 0), "128000"},
      {"an Info header (constant rate)", Mp3Frame("Info", 100, 48000), "128000"},
      {"a Xing header", Mp3Frame("Xing", 100, 48000), "160000"},
      {"a Xing header without a byte count", Mp3Frame("Xing", 100, 0), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> tracks =
        Element(ebml::kTracks,
                Element(ebml::kTrackEntry,
                        Concat({Element(ebml::kTrackNumber, {1}), Element(ebml::kTrackType, {2}),
                                Element(ebml::kCodecId, Text("A_MPEG/L3"))})));
    const std::vector<std::uint8_t> cluster =
        Element(ebml::kCluster, Concat({Element(0xE7, {0x00}), SimpleBlock(1, 0x80, c.frame)}));
    const std::vector<std::uint8_t> file =
        Concat({Element(ebml::kEbml, Element(ebml::kDocType, Text("matroska"))),
                Element(ebml::kSegment, Concat({tracks, cluster}))});
    MemorySource source(file);
    const MediaReport report = AnalyseSource(source);
    ASSERT_EQ(report.Count(Kind::Audio), 1u);
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "FormatVersion"), "Version 1");
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "ChannelMode"), "Stereo");
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "SamplingRate"), "48000");
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "BitRate"), c.bitRate);
  }
}

// A compatibility track's BITMAPINFOHEADER: 40 bytes, a 176x144 picture of `compression`.
std::vector<std::uint8_t> BitmapInfoHeader(const std::vector<std::uint8_t>& compression) {
  std::vector<std::uint8_t> header = {40, 0, 0, 0, 176, 0, 0, 0, 144, 0, 0, 0, 1, 0, 24, 0};
  header.insert(header.end(), compression.begin(), compression.end());
  header.resize(40, 0);
  return header;
}

// V_MS/VFW/FOURCC tracks are named as AVI names the same header: uncompressed pixels (BI_RGB,
// BI_BITFIELDS) as RGB, a FourCC by its codec, and a header cut before its compression not at all.
TEST(MatroskaReading, CompatibilityVideoTracksNameTheirBitmapHeader) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> codecPrivate;
    const char* format;
  };
  const Case cases[] = {
      {"BI_RGB", BitmapInfoHeader({0, 0, 0, 0}), "RGB"},
      {"BI_BITFIELDS", BitmapInfoHeader({3, 0, 0, 0}), "RGB"},
      {"a FourCC", BitmapInfoHeader(Text("XVID")), "MPEG-4 Visual"},
      {"an unknown FourCC", BitmapInfoHeader(Text("ZZZZ")), ""},
      {"cut before the compression", {40, 0, 0, 0, 176, 0, 0, 0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> tracks =
        Element(ebml::kTracks,
                Element(ebml::kTrackEntry,
                        Concat({Element(ebml::kTrackNumber, {1}), Element(ebml::kTrackType, {1}),
                                Element(ebml::kCodecId, Text("V_MS/VFW/FOURCC")),
                                Element(ebml::kCodecPrivate, c.codecPrivate)})));
    const std::vector<std::uint8_t> file =
        Concat({Element(ebml::kEbml, Element(ebml::kDocType, Text("matroska"))),
                Element(ebml::kSegment, tracks)});
    MemorySource source(file);
    const MediaReport report = AnalyseSource(source);
    ASSERT_EQ(report.Count(Kind::Video), 1u);
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Format"), c.format);
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "CodecID"), "V_MS/VFW/FOURCC");
  }
}

}  // namespace
}  // namespace vxa::test
