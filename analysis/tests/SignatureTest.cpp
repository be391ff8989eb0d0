#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FixtureSupport.h"
#include "SegmentSource.h"
#include "formats/FormatParser.h"

namespace {

using namespace std::string_literals;

vxa::Bytes AsBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Padded(std::string head, std::size_t size = 64) {
  head.resize(std::max(head.size(), size), '\0');
  return head;
}

TEST(RecogniseFormat, PicksTheParserFromTheFirstBytes) {
  const struct {
    std::string head;
    const vxa::FormatParser* parser;  // null: no format
  } cases[] = {
      {Padded("\x89PNG\r\n\x1a\n"s), &vxa::kPngFormat},
      {Padded("\xFF\xD8\xFF\xE0"s), &vxa::kJpegFormat},
      {Padded("GIF89a"s), &vxa::kGifFormat},
      {Padded("GIF87a"s), &vxa::kGifFormat},
      {Padded("BM"s), &vxa::kBmpFormat},
      {Padded("RIFF\x24\0\0\0WAVEfmt "s), &vxa::kWaveFormat},
      {Padded("RIFF\x24\0\0\0AVI LIST"s), &vxa::kAviFormat},
      {Padded("RIFF\x24\0\0\0WEBPVP8 "s), &vxa::kWebPFormat},
      {Padded("FORM\0\0\0\x24"
              "AIFF"s),
       &vxa::kAiffFormat},
      {Padded("\0\0\0\x18"
              "ftypisom"s),
       &vxa::kIsoMediaFormat},
      {Padded("\0\0\0\x14"
              "ftypqt  "s),
       &vxa::kIsoMediaFormat},
      {Padded("\x1A\x45\xDF\xA3"s), &vxa::kMatroskaFormat},
      {Padded("fLaC\0\0\0\x22"s), &vxa::kFlacFormat},
      {Padded("OggS\0\x02"s), &vxa::kOggFormat},
      {Padded("ID3\x03\0\0\0\0\0\0"s), &vxa::kMpegAudioFormat},
      {Padded("\xFF\xFB\x90\x64"s), &vxa::kMpegAudioFormat},
      {Padded("II*\0"s), &vxa::kTiffFormat},
      {Padded("\xFF\x0A\xFA\x7F"s), &vxa::kJpegXlFormat},
      {Padded("\0\0\0\x0CJXL \x0D\x0A\x87\x0A"s), &vxa::kJpegXlFormat},
      {Padded("P5\n640 480\n255\n"s), &vxa::kPnmFormat},
      {Padded("P7\nWIDTH 2\n"s), &vxa::kPnmFormat},
      {Padded("P8\n"s), nullptr},
      {Padded("FLV\x01\x05\0\0\0\x09"s), &vxa::kFlvFormat},
      {Padded("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"s),
       &vxa::kAsfFormat},
      {Padded("MM\0*"s), &vxa::kTiffFormat},
      {"", nullptr},
      {Padded("plain text, nothing more"s), nullptr},
      {Padded("RIFF\x24\0\0\0JUNK"s), nullptr},
      {Padded("\xFF\xF9"s), nullptr},  // a sync word with layer bits 00 is no MPEG audio frame
  };
  for (const auto& c : cases) {
    const vxa::FormatParser* parser = vxa::RecogniseFormat(AsBytes(c.head));
    EXPECT_EQ(parser, c.parser) << testing::PrintToString(c.head);
  }
}

TEST(RecogniseFormat, TransportStreamNeedsThreeSyncBytesAPacketApart) {
  std::string packets(188 * 3, '\0');
  packets[0] = packets[188] = packets[376] = 0x47;
  EXPECT_EQ(vxa::RecogniseFormat(AsBytes(packets)), &vxa::kMpegTsFormat);
  packets[376] = 0;
  EXPECT_NE(vxa::RecogniseFormat(AsBytes(packets)), &vxa::kMpegTsFormat);
}

// Each format that declares how many bytes its signature takes decides on those bytes as on the
// whole head, for every fixture and for heads cut anywhere in the signature; so recognising a
// file from its head read only as far as needed picks what the whole head picks.
TEST(RecogniseFormat, DeclaredSignaturesDecideOnTheirBytesAlone) {
  std::vector<std::string> heads;
  const std::filesystem::path root = vxa::test::FixturePath("");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string head = vxa::test::ReadFixture(entry.path().lexically_relative(root).string());
    head.resize(std::min(head.size(), vxa::kHeadSize));
    for (std::size_t cut = 0; cut < 24 && cut < head.size(); ++cut)
      heads.push_back(head.substr(0, cut));
    heads.push_back(std::move(head));
  }
  ASSERT_GT(heads.size(), 100u);
  for (const std::string& head : heads) {
    const vxa::Bytes whole = AsBytes(head);
    for (const vxa::FormatParser* format : vxa::AllFormats()) {
      if (format->signatureSize == 0) continue;
      const vxa::Bytes signature = whole.first(std::min(whole.size(), format->signatureSize));
      EXPECT_EQ(format->recognise(signature), format->recognise(whole))
          << format->name << " " << testing::PrintToString(head.substr(0, 16));
    }
    vxa::MemorySource source(whole);
    EXPECT_EQ(vxa::RecogniseFormat(source), vxa::RecogniseFormat(whole))
        << testing::PrintToString(head.substr(0, 16));
  }
}

// Files whose formats have signatures of their own, their bytes followed by a 2 GB hole: each is
// recognised from its first page and read as far as its structure goes, the head's other pages
// (zeros here, a film's media data in a real file) untouched.
TEST(Recognition, FormatsWithSignaturesReadNoMoreThanTheirStructure) {
  const struct {
    const char* fixture;
    std::size_t pages;  // of the head, at most
  } cases[] = {
      {"flv/h264-aac.flv", 3},
      {"matroska/h264-aac-opus-srt.mkv", 2},
      {"asf/wmv2-wmav2.wmv", 2},
  };
  constexpr std::uint64_t kLargeSize = 2ull << 30;
  // Past the head: a format's look at the end of the file (FLV's last tag, say).
  constexpr std::size_t kEndRead = 4096;
  for (const auto& c : cases) {
    const std::string bytes = vxa::test::ReadFixture(c.fixture);
    ASSERT_FALSE(bytes.empty()) << c.fixture;
    vxa::test::SegmentSource source(kLargeSize, {{0, bytes}});
    const vxa::MediaReport report = vxa::AnalyseSource(source);
    EXPECT_FALSE(vxa::test::FieldOf(report, vxa::Kind::General, 0, "Format").empty()) << c.fixture;
    EXPECT_LE(source.BytesRead(), c.pages * vxa::kHeadPageSize + kEndRead) << c.fixture;
  }
}

}  // namespace
