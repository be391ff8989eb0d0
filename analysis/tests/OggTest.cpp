// Ogg files: golden tables of every fixture from make-audio.sh (expected values cross-checked
// with ffprobe -show_format -show_streams), damaged copies with their partial outcome, and the
// page header and checksum.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ContainerGolden.h"
#include "core/Source.h"
#include "formats/Analyser.h"
#include "formats/ogg/OggPage.h"

namespace vxa::test {
namespace {

FieldMap General(FieldMap changes) {
  return With({{"Format", "Ogg"}, {"Encoder", "Lavc libvorbis"}, {"Duration", "1000"}}, changes);
}

const FieldMap kVorbisTags = {
    {"Title", "Vorbis Title"}, {"Performer", "Vorbis Artist"}, {"Album", "Vorbis Album"}};

// Vorbis, mono at 8 kHz, nominal 14 kbit/s, a second long; ffmpeg numbers the streams from the
// serial given to it.
FieldMap Vorbis(FieldMap changes) {
  return With({{"ID", "4660"},
               {"Format", "Vorbis"},
               {"Channels", "1"},
               {"ChannelLayout", "FC"},
               {"SamplingRate", "8000"},
               {"BitRate", "14000"},
               {"BitRateMode", "Variable"},
               {"Duration", "1000"}},
              changes);
}

// Opus: 48 kHz whatever the input; the duration leaves out the pre-skip (ffprobe counts it:
// 1006.5 ms); no nominal rate, so the average over the audio pages.
FieldMap Opus(FieldMap changes) {
  return With({{"Format", "Opus"},
               {"Channels", "1"},
               {"ChannelLayout", "FC"},
               {"SamplingRate", "48000"},
               {"BitRateMode", "Variable"},
               {"Duration", "1000"}},
              changes);
}

std::vector<GoldenFile> Files() {
  return {
      {"audio/vorbis.ogg",
       {{Kind::General, With(General(kVorbisTags), {{"OverallBitRate", "26624"}})},
        {Kind::Audio, Vorbis({{"Title", "Vorbis Title"}})}}},
      // A stream of a codec not known and a Skeleton index beside the Vorbis stream (ffprobe:
      // an unknown and a data stream): the first named in General, the index left out.
      {"audio/unknown-stream.ogg",
       {{Kind::General, General(With(kVorbisTags, {{"OtherStreams", "4242 (mystery)"},
                                                   {"OverallBitRate", "27688"}}))},
        {Kind::Audio, Vorbis({{"Title", "Vorbis Title"}})}}},
      // Longer than the first 64 KiB: the last page is read from the end.
      {"audio/vorbis-long.ogg",
       {{Kind::General, General({{"Duration", "120000"}, {"OverallBitRate", "4778"}})},
        {Kind::Audio, Vorbis({{"ID", "5771"}, {"Duration", "120000"}})}}},
      {"audio/opus.opus",
       {{Kind::General, General({{"Title", "Opus Title"},
                                 {"Performer", "Opus Ärtist"},
                                 {"Encoder", "Lavc libopus"},
                                 {"OverallBitRate", "16240"}})},
        {Kind::Audio, Opus({{"ID", "6882"}, {"BitRate", "14928"}, {"Title", "Opus Title"}})}}},
      {"audio/opus-16k-input.opus",
       {{Kind::General, General({{"Encoder", "Lavc libopus"}, {"OverallBitRate", "15936"}})},
        {Kind::Audio, Opus({{"ID", "7993"}, {"BitRate", "14968"}})}}},
      // FLAC in Ogg: STREAMINFO in the first packet, the comments in the second.
      {"audio/flac.oga",
       {{Kind::General, General({{"Title", "Ogg Flac Title"},
                                 {"Encoder", "Lavc flac"},
                                 {"Duration", "500"},
                                 {"OverallBitRate", "34080"}})},
        {Kind::Audio,
         {{"ID", "9104"},
          {"Format", "FLAC"},
          {"Channels", "1"},
          {"ChannelLayout", "FC"},
          {"BitDepth", "16"},
          {"SamplingRate", "8000"},
          {"Duration", "500"},
          {"BitRate", "31360"},
          {"Title", "Ogg Flac Title"}}}}},
      // Two streams: Theora video (10 frames at 10 fps) and Vorbis audio.
      {"audio/theora-vorbis.ogv",
       {{Kind::General, General({{"Encoder", "Lavc libtheora"}, {"OverallBitRate", "61456"}})},
        {Kind::Video,
         {{"ID", "10215"},
          {"Format", "Theora"},
          {"Width", "64"},
          {"Height", "48"},
          {"ChromaSubsampling", "4:4:4"},
          {"BitDepth", "8"},
          {"DisplayAspectRatio", "1.333"},
          {"FrameRate", "10.000"},
          {"FrameCount", "10"},
          {"Duration", "1000"}}},
        {Kind::Audio, Vorbis({{"ID", "10216"}})}}},
      // Speex, wideband at 16 kHz, ffmpeg's libspeex at its default quality (ffprobe: speex,
      // 16000 Hz, 1 channel, 27800 b/s as its header gives). The last granule is 7857: ffprobe
      // adds the encoder's 143-sample lookahead back (start_pts -143) and says 500 ms.
      {"audio/speex-wideband.spx",
       {{Kind::General, General({{"Title", "Speex Title"},
                                 {"Encoder", "Lavc libspeex"},
                                 {"Duration", "491"},
                                 {"OverallBitRate", "32550"}})},
        {Kind::Audio,
         {{"ID", "11326"},
          {"Format", "Speex"},
          {"FormatVersion", "1.2.1"},
          {"FormatProfile", "Wideband"},
          {"Channels", "1"},
          {"SamplingRate", "16000"},
          {"BitRateMode", "Constant"},
          {"Duration", "491"},
          {"BitRate", "27800"},
          {"Title", "Speex Title"}}}}},

      // Cut inside the identification header: the codec is known, nothing more.
      {"audio/bad-cut-in-ident.ogg",
       {{Kind::General, {{"Format", "Ogg"}}},
        {Kind::Audio, {{"ID", "4660"}, {"Format", "Vorbis"}, {"BitRateMode", "Variable"}}}}},
      // Cut inside a page: the last whole page before the cut gives the duration.
      {"audio/bad-cut-in-last-page.ogg",
       {{Kind::General, General({{"Duration", "47072"}, {"OverallBitRate", "5099"}})},
        {Kind::Audio, Vorbis({{"ID", "5771"}, {"Duration", "47072"}})}}},
      // The last page fails its checksum: the page before it counts.
      {"audio/bad-crc-last-page.ogg",
       {{Kind::General,
         With(General(With(kVorbisTags, {{"Duration", "992"}})), {{"OverallBitRate", "26839"}})},
        {Kind::Audio, Vorbis({{"Duration", "992"}, {"Title", "Vorbis Title"}})}}},
      // The last 64 KiB are forged page headers and no real page: no duration.
      {"audio/bad-forged-tail-pages.ogg",
       {{Kind::General, With(General(kVorbisTags), {{"Duration", ""}})},
        {Kind::Audio, Vorbis({{"Duration", ""}, {"Title", "Vorbis Title"}})}}},
      // A zero sampling rate: no rate and no duration.
      {"audio/bad-zero-rate.ogg",
       {{Kind::General, With(General(kVorbisTags), {{"Duration", ""}})},
        {Kind::Audio,
         Vorbis({{"SamplingRate", ""}, {"Duration", ""}, {"Title", "Vorbis Title"}})}}},
  };
}

class OggFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(OggFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Ogg, OggFixture, testing::ValuesIn(Files()), GoldenName);

Bytes AsBytes(const std::string& bytes) {
  return Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(OggPage, HeaderAndChecksumOfARealPage) {
  const std::string file = ReadFixture("audio/vorbis.ogg");
  const auto page = ParseOggPageHeader(AsBytes(file));
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->flags, kOggFirstPage);
  EXPECT_EQ(page->serial, 4660u);
  EXPECT_EQ(page->granule, 0u);
  EXPECT_EQ(page->headerSize, kOggFixedHeaderSize + page->segments.size());
  EXPECT_EQ(page->bodySize, 30u);  // the Vorbis identification header
  const Bytes whole = AsBytes(file).first(page->PageSize());
  EXPECT_TRUE(OggChecksumMatches(whole));

  for (const std::size_t at : {std::size_t{5}, std::size_t{22}, page->PageSize() - 1}) {
    SCOPED_TRACE(at);
    std::string damaged = file.substr(0, page->PageSize());
    damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
    EXPECT_FALSE(OggChecksumMatches(AsBytes(damaged)));
  }
  EXPECT_FALSE(OggChecksumMatches(whole.first(whole.size() - 1)));
}

TEST(OggPage, MalformedHeaders) {
  const std::string file = ReadFixture("audio/vorbis.ogg");
  ASSERT_GT(file.size(), 100u);
  std::string version = file;
  version[4] = 1;
  EXPECT_FALSE(ParseOggPageHeader(AsBytes(version)).has_value());
  // Cut inside the segment table.
  EXPECT_FALSE(ParseOggPageHeader(AsBytes(file.substr(0, kOggFixedHeaderSize))).has_value());
  EXPECT_FALSE(ParseOggPageHeader(AsBytes("OggS")).has_value());
  EXPECT_FALSE(ParseOggPageHeader(AsBytes("Oggs" + file.substr(4))).has_value());
  // The most a page can hold: 255 segments of 255 bytes.
  std::string largest = file.substr(0, kOggFixedHeaderSize);
  largest[26] = static_cast<char>(255);
  largest += std::string(255, static_cast<char>(255));
  const auto page = ParseOggPageHeader(AsBytes(largest));
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->PageSize(), kOggMaxPageSize);
}

// An Ogg page (version 0) of one packet under 255 bytes, with its checksum: the CRC-32 of
// polynomial 0x04C11DB7, from zero, unreflected.
std::string OggPageOf(std::uint8_t flags, std::uint64_t granule, std::uint32_t serial,
                      std::uint32_t sequence, const std::string& packet) {
  std::string page = "OggS";
  page += '\0';
  page += static_cast<char>(flags);
  for (int i = 0; i < 8; ++i) page += static_cast<char>(granule >> (8 * i));
  for (int i = 0; i < 4; ++i) page += static_cast<char>(serial >> (8 * i));
  for (int i = 0; i < 4; ++i) page += static_cast<char>(sequence >> (8 * i));
  page += std::string(4, '\0');
  page += '\x01';
  page += static_cast<char>(packet.size());
  page += packet;
  std::uint32_t crc = 0;
  for (const char c : page) {
    crc ^= static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
  }
  for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<char>(crc >> (8 * i));
  return page;
}

MediaReport AnalyseBytes(const std::string& bytes) {
  MemorySource source(AsBytes(bytes));
  return AnalyseSource(source);
}

// Opus's duration leaves out the pre-skip: a stream whose only audio page ends within it (a
// Flash-era sample: pre-skip 558, last granule 558) plays for 0 ms; ffprobe, which counts the
// pre-skip, shows 11.6 ms. Past the pre-skip, the samples past it.
TEST(OggOpus, StreamEndingWithinItsPreSkip) {
  // OpusHead: version 1, one channel, pre-skip 558, input rate 7872, no gain, mapping 0.
  const std::string head = std::string("OpusHead\x01\x01\x2E\x02\xC0\x1E\0\0\0\0\0", 19);
  const std::string tags = std::string("OpusTags\x04\0\0\0test\0\0\0\0", 20);
  const struct {
    std::uint64_t granule;
    const char* duration;
  } cases[] = {{558, "0"}, {300, "0"}, {558 + 480, "10"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.granule);
    const MediaReport report =
        AnalyseBytes(OggPageOf(kOggFirstPage, 0, 7, 0, head) + OggPageOf(0, 0, 7, 1, tags) +
                     OggPageOf(0x04, c.granule, 7, 2, "\x98\xFF\xFE"));
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Format"), "Opus");
    EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Duration"), c.duration);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Duration"), c.duration);
  }
}

// Theora's identification header, version 3.2.1, a 64x48 picture at 10 fps, ends in 16 bits of
// quality, granule shift, pixel format (2 bits: 4:2:0, reserved, 4:2:2, 4:4:4) and 3 reserved;
// Theora pictures are 8-bit. A reserved format shows neither.
std::string TheoraIdentification(unsigned pixelFormat) {
  std::string header = std::string("\x80theora\x03\x02\x01\0\x04\0\x03", 14);
  header += std::string("\0\0\x40\0\0\x30\0\0", 8);       // picture size and offset
  header += std::string("\0\0\0\x0A\0\0\0\x01", 8);       // frame rate 10/1
  header += std::string("\0\0\x01\0\0\x01\0\0\0\0", 10);  // aspect 1:1, colour space, rate
  const unsigned packed = (6u << 5 | pixelFormat) << 3;   // granule shift 6
  header += static_cast<char>(packed >> 8);
  header += static_cast<char>(packed & 0xFF);
  return header;
}

TEST(OggTheora, PixelFormatAsChromaAndBitDepth) {
  const struct {
    unsigned pixelFormat;
    const char* chroma;
    const char* bitDepth;
  } cases[] = {{0, "4:2:0", "8"}, {1, "", ""}, {2, "4:2:2", "8"}, {3, "4:4:4", "8"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixelFormat);
    const MediaReport report =
        AnalyseBytes(OggPageOf(kOggFirstPage, 0, 3, 0, TheoraIdentification(c.pixelFormat)));
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Width"), "64");
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "ChromaSubsampling"), c.chroma);
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "BitDepth"), c.bitDepth);
  }
}

// Streams of codecs not known are named in General, by serial number and the printable start of
// their first packet (after a type byte, at most eight characters); Skeleton, Ogg's own index, is
// not a stream. Their first pages follow the Vorbis fixture's, whose stream reads as before.
TEST(OggOtherStreams, UnknownCodecsNamedInGeneral) {
  const std::string vorbis = ReadFixture("audio/vorbis.ogg");
  const auto first = ParseOggPageHeader(AsBytes(vorbis));
  ASSERT_TRUE(first.has_value());
  const std::string others =
      OggPageOf(kOggFirstPage, 0, 1234, 0, std::string("\x80mystery\0\x01\x02", 11)) +
      OggPageOf(kOggFirstPage, 0, 55, 0, std::string("fishead\0\x03\0\0\0", 12)) +
      OggPageOf(kOggFirstPage, 0, 99, 0, "ABCDEFGHIJKL") +
      OggPageOf(kOggFirstPage, 0, 77, 0, std::string("\x01\x02\x03", 3)) +
      OggPageOf(kOggFirstPage, 0, 88, 0, "Tag  \x01");
  const std::string file =
      vorbis.substr(0, first->PageSize()) + others + vorbis.substr(first->PageSize());
  const MediaReport report = AnalyseBytes(file);
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "OtherStreams"),
            "1234 (mystery) / 99 (ABCDEFGH) / 77 / 88 (Tag)");
  EXPECT_EQ(report.Count(Kind::Audio), 1u);
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Format"), "Vorbis");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Duration"), "1000");
  EXPECT_EQ(FieldOf(AnalyseFixture("audio/vorbis.ogg"), Kind::General, 0, "OtherStreams"), "");
}

}  // namespace
}  // namespace vxa::test
