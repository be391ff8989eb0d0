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
      {Padded("\x89PNG\r\n\x1a\n"s), vxa::FindFormat("PNG")},
      {Padded("\xFF\xD8\xFF\xE0"s), vxa::FindFormat("JPEG")},
      {Padded("GIF89a"s), vxa::FindFormat("GIF")},
      {Padded("GIF87a"s), vxa::FindFormat("GIF")},
      {Padded("BM"s), vxa::FindFormat("BMP")},
      {Padded("RIFF\x24\0\0\0WAVEfmt "s), vxa::FindFormat("Wave")},
      {Padded("RIFF\x24\0\0\0AVI LIST"s), vxa::FindFormat("AVI")},
      {Padded("RIFF\x24\0\0\0WEBPVP8 "s), vxa::FindFormat("WebP")},
      {Padded("FORM\0\0\0\x24"
              "AIFF"s),
       vxa::FindFormat("AIFF")},
      {Padded("\0\0\0\x18"
              "ftypisom"s),
       vxa::FindFormat("MPEG-4")},
      {Padded("\0\0\0\x14"
              "ftypqt  "s),
       vxa::FindFormat("MPEG-4")},
      {Padded("\x1A\x45\xDF\xA3"s), vxa::FindFormat("Matroska")},
      {Padded("fLaC\0\0\0\x22"s), vxa::FindFormat("FLAC")},
      {Padded("OggS\0\x02"s), vxa::FindFormat("Ogg")},
      {Padded("ID3\x03\0\0\0\0\0\0"s), nullptr},  // a tag alone: no MPEG frame follows it
      {Padded("\xFF\xFB\x90\x64"s), vxa::FindFormat("MPEG Audio")},
      {Padded("II*\0"s), vxa::FindFormat("TIFF")},
      {Padded("\xFF\x0A\xFA\x7F"s), vxa::FindFormat("JPEG XL codestream")},
      {Padded("\0\0\0\x0CJXL \x0D\x0A\x87\x0A\0\0\0\x14"
              "ftypjxl "s),
       vxa::FindFormat("JPEG XL")},
      {Padded("P5\n640 480\n255\n"s), vxa::FindFormat("PNM")},
      {Padded("P7\nWIDTH 2\n"s), vxa::FindFormat("PNM")},
      {Padded("P8\n"s), nullptr},
      {Padded("FLV\x01\x05\0\0\0\x09"s), vxa::FindFormat("FLV")},
      {Padded("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"s),
       vxa::FindFormat("ASF")},
      {Padded("MM\0*"s), vxa::FindFormat("TIFF")},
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
  EXPECT_EQ(vxa::RecogniseFormat(AsBytes(packets)), vxa::FindFormat("MPEG-TS"));
  packets[376] = 0;
  EXPECT_NE(vxa::RecogniseFormat(AsBytes(packets)), vxa::FindFormat("MPEG-TS"));
}

// Each format that declares how many bytes its signature takes decides on those bytes as on the
// whole head, for every fixture and for heads cut anywhere in the signature; so recognising a
// file from its head read only as far as needed picks what the whole head would.
TEST(RecogniseFormat, DeclaredSignaturesDecideOnTheirBytesAlone) {
  std::vector<std::string> heads;
  const std::filesystem::path root = vxa::test::FixtureFolder();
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
      if (format->signatureSize == 0 || format->recognise == nullptr) continue;
      const vxa::Bytes signature = whole.first(std::min(whole.size(), format->signatureSize));
      EXPECT_EQ(format->recognise(signature), format->recognise(whole))
          << format->name << " " << testing::PrintToString(head.substr(0, 16));
    }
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

namespace recognition {

std::string Id3v2Tag(std::size_t bodySize) {
  std::string tag = "ID3\x03\0\0"s;
  for (int shift = 21; shift >= 0; shift -= 7) tag += static_cast<char>((bodySize >> shift) & 0x7F);
  return tag + std::string(bodySize, '\0');  // padding only
}

// An APEv2 tag with its header and no items: header and footer of 32 bytes each.
std::string ApeTag() {
  const auto part = [](std::uint32_t flags) {
    std::string bytes = "APETAGEX"s;
    for (const std::uint32_t value : {2000u, 32u, 0u, flags})
      for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);
    return bytes + std::string(8, '\0');
  };
  return part(0xA0000000u) + part(0x80000000u);
}

std::string Fixture(const char* name) { return vxa::test::ReadFixture(name); }

// A file that starts with tags is taken for what follows them, whichever kind of tag and however
// many; MPEG audio takes it only when its frames follow, or when the tags are all there is.
TEST(Recognition, FormatsBehindLeadingTagsAreRecognisedByWhatFollowsThem) {
  const std::string flac = Fixture("audio/sox-24bit-stereo.flac");
  const std::string mp3 = Fixture("audio/cbr-noxing.mp3");
  const std::string adts = Fixture("elementary/aac-lc.aac");
  ASSERT_FALSE(flac.empty() || mp3.empty() || adts.empty());
  const struct {
    std::string file;
    const char* format;  // null: no format
  } cases[] = {
      {Id3v2Tag(100) + flac, "FLAC"},
      {ApeTag() + flac, "FLAC"},
      {Id3v2Tag(100) + ApeTag() + Id3v2Tag(40000) + flac, "FLAC"},
      {Id3v2Tag(100) + mp3, "MPEG Audio"},
      {ApeTag() + mp3, "MPEG Audio"},
      {Id3v2Tag(100) + adts, "Elementary Stream"},
      {Id3v2Tag(100), "MPEG Audio"},  // a tag whose file was emptied keeps its tag
      {Id3v2Tag(100) + Padded("plain text that is no audio at all"s, 4096), nullptr},
      {Id3v2Tag(100) + Padded("OggS"s, 4096), nullptr},  // Ogg has no leading tags
      {ApeTag() + Padded("plain text"s, 4096), nullptr},
  };
  for (const auto& c : cases) {
    vxa::MemorySource source(AsBytes(c.file));
    const vxa::FormatParser* found = vxa::RecogniseFormat(source);
    EXPECT_EQ(found, c.format ? vxa::FindFormat(c.format) : nullptr)
        << (found ? found->name : "none") << " for "
        << testing::PrintToString(c.file.substr(0, 24));
  }
}

// Every fixture, and its head cut short at the lengths where signatures end.
std::vector<std::string> FixturesWholeAndCut() {
  std::vector<std::string> files;
  const std::filesystem::path root = vxa::test::FixtureFolder();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string bytes = vxa::test::ReadFixture(entry.path().lexically_relative(root).string());
    for (const std::size_t cut : {4, 8, 12, 16, 20, 24, 64, 512})
      if (cut < bytes.size()) files.push_back(bytes.substr(0, cut));
    files.push_back(std::move(bytes));
  }
  return files;
}

// Heads built to sit on the edges of signatures: a file type box alone or after a signature
// box, the box types ISO media takes weakly, TIFF's header variants.
std::vector<std::string> BuiltHeads() {
  return {
      "\0\0\0\x10"
      "ftypisom"s,
      Padded("\0\0\0\x14"
             "ftypheic\0\0\0\0mif1"s),
      Padded("\0\0\0\x18"
             "ftypcrx "s),
      Padded("\0\0\0\x0CjP  \r\n\x87\n\0\0\0\x14"
             "ftypjp2 "s),
      Padded("\0\0\0\x0CjP  \r\n\x87\n"s),
      Padded("\0\0\0\x0CJXL \r\n\x87\n\0\0\0\x14"
             "ftypjxl "s),
      Padded("\0\0\0\x08"
             "moov"s),
      Padded("\0\0\0\x0C"
             "wxyz\0\0\0\0\0\0\0\x10"
             "ftyp"s),
      Padded("IIU\0\x08\0\0\0"s),
      Padded("IIRO\x08\0\0\0"s),
      Padded("II*\0\x08\0\0\0"s),
      Padded("MM\0*\0\0\0\x08"s),
  };
}

// The format recognition picks when every format is tried, none skipped: the surest of the
// formats of their own (the first among equals), then the surest of its refinements, level by
// level. Recognition must pick the same while it stops early.
const vxa::FormatParser* TryingEveryFormat(vxa::Source& source) {
  const auto best = [&](const vxa::FormatParser* parent) {
    const vxa::FormatParser* found = nullptr;
    vxa::Match surest = vxa::Match::None;
    for (const vxa::FormatParser* format : vxa::AllFormats()) {
      if (format->refines != parent) continue;
      const vxa::Match match = vxa::MatchFile(*format, source);
      if (match <= surest) continue;
      surest = match;
      found = format;
    }
    return found;
  };
  const vxa::FormatParser* found = best(nullptr);
  for (const vxa::FormatParser* refined = found; refined != nullptr; refined = best(found))
    found = refined;
  return found;
}

// A format's declared `strongest` lets recognition skip it; a match above it would be lost.
TEST(Recognition, NoFormatMatchesMoreSurelyThanItDeclares) {
  std::vector<std::string> files = FixturesWholeAndCut();
  for (std::string& head : BuiltHeads()) files.push_back(std::move(head));
  ASSERT_GT(files.size(), 1000u);
  for (const std::string& file : files) {
    vxa::MemorySource source(AsBytes(file));
    for (const vxa::FormatParser* format : vxa::AllFormats())
      EXPECT_LE(vxa::MatchFile(*format, source), format->strongest)
          << format->name << " " << testing::PrintToString(file.substr(0, 24));
  }
}

TEST(Recognition, StoppingEarlyPicksWhatTryingEveryFormatPicks) {
  std::vector<std::string> files = FixturesWholeAndCut();
  for (std::string& head : BuiltHeads()) files.push_back(std::move(head));
  std::size_t recognised = 0;
  for (const std::string& file : files) {
    vxa::MemorySource source(AsBytes(file));
    const vxa::FormatParser* expected = TryingEveryFormat(source);
    const vxa::FormatParser* found = vxa::RecogniseFormat(source);
    recognised += found != nullptr;
    EXPECT_EQ(found, expected) << (found ? found->name : "none") << " for "
                               << testing::PrintToString(file.substr(0, 24));
  }
  EXPECT_GT(recognised, 1000u);
}

// A refinement takes the file from its parent, which takes what no refinement does; a
// refinement's recogniser is not asked of a file its parent does not take.
TEST(Recognition, RefinementsTakeTheFilesOfTheirParentThatTheyRecognise) {
  const struct {
    std::string head;
    const char* format;  // null: no format
  } cases[] = {
      {Padded("\0\0\0\x14"
              "ftypisom\0\0\0\0isom"s),
       "MPEG-4"},
      {Padded("\0\0\0\x14"
              "ftypheic\0\0\0\0mif1"s),
       "HEIF"},
      {Padded("\0\0\0\x18"
              "ftypcrx \0\0\0\x01"s),
       "CR3"},
      {Padded("\0\0\0\x0CjP  \r\n\x87\n\0\0\0\x14"
              "ftypjp2 "s),
       "JPEG 2000"},
      {Padded("\0\0\0\x0CJXL \r\n\x87\n\0\0\0\x14"
              "ftypjxl "s),
       "JPEG XL"},
      // Another signature box before a file type box: ISO media all the same.
      {Padded("\0\0\0\x0C"
              "wxyz\0\0\0\0\0\0\0\x14"
              "ftypisom"s),
       "MPEG-4"},
      // A JPEG 2000 signature box with no file type box after it is no ISO file.
      {Padded("\0\0\0\x0CjP  \r\n\x87\n"s), nullptr},
      {Padded("II*\0\x08\0\0\0"s), "TIFF"},
      {Padded("IIU\0\x08\0\0\0"s), "TIFF camera raw"},
  };
  for (const auto& c : cases) {
    vxa::MemorySource source(AsBytes(c.head));
    const vxa::FormatParser* found = vxa::RecogniseFormat(source);
    EXPECT_EQ(found, c.format ? vxa::FindFormat(c.format) : nullptr)
        << (found ? found->name : "none") << " for "
        << testing::PrintToString(c.head.substr(0, 24));
  }
  // HEIF's brands after a box type that is no file type box.
  const std::string notIsoBytes = Padded("\0\0\0\x14wxyzheic"s);
  vxa::MemorySource notIso(AsBytes(notIsoBytes));
  EXPECT_EQ(vxa::MatchFile(*vxa::FindFormat("HEIF"), notIso), vxa::Match::None);
}

// Every format's recogniser on every fixture: the surest match is one format's alone among the
// formats of their own, and among the refinements of the one that takes it, so no fixture's
// format depends on the registry's order.
TEST(Recognition, EachFixtureIsTakenMostSurelyByOneFormat) {
  const std::filesystem::path root = vxa::test::FixtureFolder();
  std::size_t recognised = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().lexically_relative(root).string();
    const std::string bytes = vxa::test::ReadFixture(name);
    vxa::MemorySource source(AsBytes(bytes));
    const vxa::FormatParser* parent = nullptr;
    for (bool refined = true; refined;) {
      vxa::Match best = vxa::Match::None;
      std::vector<const vxa::FormatParser*> takers;
      for (const vxa::FormatParser* format : vxa::AllFormats()) {
        if (format->refines != parent) continue;
        const vxa::Match match = vxa::MatchFile(*format, source);
        if (match == vxa::Match::None || match < best) continue;
        if (match > best) takers.clear();
        best = match;
        takers.push_back(format);
      }
      refined = !takers.empty();
      if (!refined) break;
      if (parent == nullptr) ++recognised;
      std::vector<std::string_view> names;
      for (const vxa::FormatParser* taker : takers) names.push_back(taker->name);
      EXPECT_EQ(takers.size(), 1u) << name << ": " << testing::PrintToString(names);
      parent = takers.front();
    }
  }
  EXPECT_GT(recognised, 200u);
}

}  // namespace recognition

}  // namespace
