// ID3 tags built byte by byte: text encodings, the frame and tag flags of each version,
// unsynchronisation, extended headers and footers, writers' quirks, and damaged tags.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Source.h"
#include "metadata/Id3.h"

namespace vxa::test {
namespace {

// Four bytes, most significant first, as ID3v2.3 frame sizes and version 2.4's plain sizes store
// them; for example 200 gives 00 00 00 C8.
std::string Be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// Seven bits per byte with each top bit clear, so the largest value held is 0x0FFFFFFF and higher
// bits are dropped; for example 200 gives 00 00 01 48 (200 >> 7 is 1, 200 & 0x7F is 0x48).
std::string SyncSafe(std::uint32_t v) {
  return {static_cast<char>((v >> 21) & 0x7F), static_cast<char>((v >> 14) & 0x7F),
          static_cast<char>((v >> 7) & 0x7F), static_cast<char>(v & 0x7F)};
}

// A frame of ID3v2 version `major`; version 2.4 sizes are sync-safe unless `plainSize`.
std::string Frame(int major, const std::string& id, const std::string& body,
                  std::uint16_t flags = 0, bool plainSize = false) {
  // Version 2.2 has three-letter identifiers, a three-byte size (Be32 without its top byte) and no
  // flags, so `flags` and `plainSize` are ignored here.
  if (major == 2) return id + Be32(static_cast<std::uint32_t>(body.size())).substr(1) + body;
  const auto size = static_cast<std::uint32_t>(body.size());
  // Only version 2.4 stores sync-safe sizes; version 2.3 always stores them plainly.
  const std::string stored = major == 4 && !plainSize ? SyncSafe(size) : Be32(size);
  // The two flag bytes follow the size, high byte first.
  return id + stored + std::string{static_cast<char>(flags >> 8), static_cast<char>(flags)} + body;
}

// The ten-byte header: "ID3", the major version, revision 0, the flags, then the sync-safe size of
// `body`, which leaves out the header itself.
std::string Tag(int major, const std::string& body, std::uint8_t flags = 0) {
  return "ID3" + std::string{static_cast<char>(major), 0, static_cast<char>(flags)} +
         SyncSafe(static_cast<std::uint32_t>(body.size())) + body;
}

// A string of one zero byte is built because a "\0" literal added to `bytes` would count as empty;
// 0 is the ISO 8859-1 encoding byte and 3 the UTF-8 one.
std::string Latin1(const std::string& bytes) { return std::string(1, '\0') + bytes; }
std::string Utf8(const std::string& text) { return "\x03" + text; }

// UTF-16 of ASCII or ISO 8859-1 text, in either byte order.
std::string Utf16(const std::string& latin1, bool bigEndian) {
  // Each byte becomes one 16-bit unit with a zero high byte, so 0xE9 is E9 00 little-endian or 00
  // E9 big-endian.
  std::string out;
  for (const char c : latin1) {
    const char units[2] = {static_cast<char>(c), '\0'};
    out += bigEndian ? std::string{units[1], units[0]} : std::string{units[0], units[1]};
  }
  return out;
}
std::string Utf16Bom(const std::string& latin1, bool bigEndian) {
  // FE FF marks big-endian text and FF FE little-endian.
  return (bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE")) + Utf16(latin1, bigEndian);
}

// Inserts a zero after every FF that is followed by a zero or by a byte of E0 or more, or that
// ends the input; FF FE becomes FF 00 FE.
std::string Unsynchronise(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out += bytes[i];
    const bool ff = static_cast<std::uint8_t>(bytes[i]) == 0xFF;
    // The unsigned cast is needed for the E0 test because char may be signed.
    const bool next = i + 1 < bytes.size() &&
                      (bytes[i + 1] == 0 || static_cast<std::uint8_t>(bytes[i + 1]) >= 0xE0);
    if (ff && (next || i + 1 == bytes.size())) out += '\0';
  }
  return out;
}

// The tags a read produced, with the size ReadId3v2 returned.
struct Reading {
  AudioTags tags;
  std::uint64_t size = 0;
};

Reading Read(const std::string& bytes) {
  MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  Reading reading;
  // The whole string is offered from offset 0; the returned size is the tag's total, header and
  // any footer included, even when the tag is declared longer than the data.
  reading.size = ReadId3v2(source, 0, bytes.size(), reading.tags);
  return reading;
}

std::string TitleOf(const std::string& tag) { return Read(tag).tags.title; }

struct EncodingCase {
  const char* what;
  int major;
  std::string body;  // encoding byte and text
  const char* title;
};

// Each body is put in one title frame (TT2 in version 2.2, TIT2 otherwise) inside a tag of its
// version; the title comes back as UTF-8, without a trailing terminator or space, and is empty for
// an unknown encoding byte or an empty frame.
TEST(Id3v2, TextEncodings) {
  const std::vector<EncodingCase> cases = {
      {"ISO 8859-1", 3, Latin1("Caf\xE9"), "Café"},
      {"UTF-16 little-endian with mark", 3, "\x01" + Utf16Bom("Caf\xE9", false), "Café"},
      {"UTF-16 big-endian with mark", 3, "\x01" + Utf16Bom("Caf\xE9", true), "Café"},
      {"UTF-16 with mark and terminator", 3,
       "\x01" + Utf16Bom("Caf\xE9", false) + std::string(2, '\0'), "Café"},
      {"UTF-16BE", 4, "\x02" + Utf16("Caf\xE9", true), "Café"},
      {"UTF-8", 4, Utf8("Café"), "Café"},
      {"UTF-8 with a trailing space and terminator", 4, Utf8("Café ") + '\0', "Café"},
      {"version 2.2 ISO 8859-1", 2, Latin1("Caf\xE9"), "Café"},
      {"unknown encoding", 3,
       "\x07"
       "Cafe",
       ""},
      {"no text at all", 3, "", ""},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TitleOf(Tag(c.major, Frame(c.major, c.major == 2 ? "TT2" : "TIT2", c.body))),
              c.title);
  }
}

TEST(Id3v2, MultipleValuesAreJoined) {
  // Version 2.4 separates values by terminators; each UTF-16 value has its own mark, or none.
  const std::string utf16 = "\x01" + Utf16Bom("One", false) + std::string(2, '\0') +
                            Utf16Bom("Two", true) + std::string(2, '\0') + Utf16("Three", true);
  // The first value is little-endian with its mark, the second big-endian with its mark, the third
  // big-endian without one.
  const AudioTags tags = Read(Tag(4, Frame(4, "TPE1", utf16))).tags;
  EXPECT_EQ(tags.performer, "One / Two / Three");
  // The explicit length keeps the zero bytes; the empty value after the last terminator is not
  // joined.
  EXPECT_EQ(Read(Tag(4, Frame(4, "TPE1", Latin1(std::string("A\0B\0", 4))))).tags.performer,
            "A / B");
}

struct GenreCase {
  const char* stored;
  const char* genre;
};

// A number, bare or in parentheses, names a genre of the ID3v1 list, from 0 to 191; a text after
// the parentheses wins, "((" stands for a literal parenthesis, RX and CR name Remix and Cover, and
// a number out of range or an unclosed reference is kept as written.
TEST(Id3v2, GenreReferences) {
  const std::vector<GenreCase> cases = {
      {"(13)", "Pop"},
      {"13", "Pop"},
      {"(13)Refined", "Refined"},
      {"Electro Swing", "Electro Swing"},
      {"((Brackets)", "(Brackets)"},
      {"(RX)", "Remix"},
      {"(CR)", "Cover"},
      {"(0)", "Blues"},
      {"(191)", "Psybient"},
      {"(192)", "(192)"},
      {"1234", "1234"},
      {"(13", "(13"},
  };
  for (const GenreCase& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(Read(Tag(3, Frame(3, "TCON", Latin1(c.stored)))).tags.genre, c.genre);
  }
}

std::string Comment(const std::string& description, const std::string& text) {
  // Encoding byte 0, the language "eng", the description, its terminator, then the text; the
  // explicit length keeps the leading zero.
  return Frame(3, "COMM", std::string("\0eng", 4) + description + '\0' + text);
}

// A comment without a description is taken over any described one; a described comment is taken
// only when alone, and an iTunSMPB one not even then.
TEST(Id3v2, CommentsWithoutDescriptionWin) {
  EXPECT_EQ(Read(Tag(3, Comment("iTunNORM", " 0000 0001") + Comment("", "Plain"))).tags.comment,
            "Plain");
  EXPECT_EQ(Read(Tag(3, Comment("Note", "Described") + Comment("", "Plain"))).tags.comment,
            "Plain");
  EXPECT_EQ(Read(Tag(3, Comment("Note", "Described"))).tags.comment, "Described");
  EXPECT_EQ(Read(Tag(3, Comment("iTunSMPB", "gapless data"))).tags.comment, "");
}

// In version 2.4 TDRC is taken over TYER and TSSE over TENC, whichever comes first; TENC gives the
// encoder when no TSSE is present.
TEST(Id3v2, PreferredFramesForDateAndEncoder) {
  const std::string tag =
      Tag(4, Frame(4, "TYER", Latin1("1999")) + Frame(4, "TDRC", Latin1("2001-02")) +
                 Frame(4, "TENC", Latin1("A person")) + Frame(4, "TSSE", Latin1("A program")));
  const AudioTags tags = Read(tag).tags;
  EXPECT_EQ(tags.recordedDate, "2001-02");
  EXPECT_EQ(tags.encoder, "A program");
  EXPECT_EQ(Read(Tag(3, Frame(3, "TENC", Latin1("A person")))).tags.encoder, "A person");
}

TEST(Id3v2, Unsynchronisation) {
  const std::string text = "\x01" + Utf16Bom("\xFF\xFF tail", false);  // FF FE, FF 00, FF 00
  // Guards that the text really contains bytes that unsynchronisation changes, so the decoding is
  // exercised.
  ASSERT_NE(Unsynchronise(text), text);
  // Version 2.3: the whole tag, frame sizes counting the decoded bytes.
  const std::string v23 = Frame(3, "TIT2", text) + Frame(3, "TALB", Latin1("After"));
  // Frame sizes were computed before unsynchronising, so they count the decoded bytes.
  const AudioTags whole = Read(Tag(3, Unsynchronise(v23), 0x80)).tags;
  EXPECT_EQ(whole.title, "ÿÿ tail");
  EXPECT_EQ(whole.album, "After");
  // Version 2.4: frame by frame, sizes counting the stored bytes.
  const std::string v24 =
      Frame(4, "TIT2", Unsynchronise(text), 0x0002) + Frame(4, "TALB", Latin1("After"));
  EXPECT_EQ(Read(Tag(4, v24)).tags.title, "ÿÿ tail");
  EXPECT_EQ(Read(Tag(4, v24)).tags.album, "After");
  // Version 2.4 with the tag's flag: every frame is unsynchronised.
  EXPECT_EQ(Read(Tag(4, Frame(4, "TIT2", Unsynchronise(text)), 0x80)).tags.title, "ÿÿ tail");
}

TEST(Id3v2, FrameFlagsAddBytesOrHideTheFrame) {
  const std::string title = Latin1("Flagged");
  struct FlagCase {
    const char* what;
    int major;
    std::uint16_t flags;
    std::string prefix;
    const char* title;
  };
  // The flag bits differ by version (2.3: 0x80 compression, 0x40 encryption, 0x20 grouping; 2.4:
  // 0x40 grouping, 0x08 compression, 0x04 encryption, 0x01 data length); each prefix is the extra
  // bytes its flags put before the text, and a compressed or encrypted title is not read.
  const std::vector<FlagCase> cases = {
      {"2.3 grouping", 3, 0x0020, "\x07", "Flagged"},
      {"2.3 compressed", 3, 0x0080, Be32(8), ""},
      {"2.3 encrypted", 3, 0x0040, "\x01", ""},
      {"2.4 grouping", 4, 0x0040, "\x07", "Flagged"},
      {"2.4 data length", 4, 0x0001, SyncSafe(8), "Flagged"},
      {"2.4 grouping and data length", 4, 0x0041, "\x07" + SyncSafe(8), "Flagged"},
      {"2.4 compressed", 4, 0x0009, SyncSafe(8), ""},
      {"2.4 encrypted", 4, 0x0004, "\x01", ""},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string frames =
        Frame(c.major, "TIT2", c.prefix + title, c.flags) + Frame(c.major, "TALB", Latin1("Next"));
    const AudioTags tags = Read(Tag(c.major, frames)).tags;
    EXPECT_EQ(tags.title, c.title);
    EXPECT_EQ(tags.album, "Next");  // a frame that cannot be read is skipped by its size
  }
}

TEST(Id3v2, PlainFrameSizesInVersion24) {
  // 200 bytes stored plainly (0xC8 is not sync-safe), and 256 bytes stored plainly, which a
  // sync-safe reading would take for 128 and land inside the text.
  for (const std::size_t length : {std::size_t{200}, std::size_t{256}}) {
    SCOPED_TRACE(length);
    // One byte less because Latin1 adds the encoding byte, so the body is exactly `length` bytes:
    // 200 is 00 00 00 C8, whose top bit rules out a sync-safe reading, and 256 is 00 00 01 00,
    // which read sync-safe is 128.
    const std::string long_text = Latin1(std::string(length - 1, 'x'));
    const std::string frames =
        Frame(4, "TCOP", long_text, 0, true) + Frame(4, "TIT2", Latin1("Found"));
    EXPECT_EQ(TitleOf(Tag(4, frames)), "Found");
  }
  // Sync-safe sizes that a plain reading would misplace are kept.
  const std::string frames =
      Frame(4, "TCOP", Latin1(std::string(255, 'x'))) + Frame(4, "TIT2", Latin1("Found"));
  EXPECT_EQ(TitleOf(Tag(4, frames)), "Found");
}

TEST(Id3v2, ExtendedHeadersAndFooter) {
  const std::string frame = Frame(3, "TIT2", Latin1("Title"));
  // Version 2.3: the size leaves out its own four bytes.
  EXPECT_EQ(TitleOf(Tag(3, Be32(6) + std::string(6, '\0') + frame, 0x40)), "Title");
  EXPECT_EQ(TitleOf(Tag(3, Be32(10) + std::string(10, '\0') + frame, 0x40)), "Title");
  // Version 2.4: sync-safe, counting itself.
  const std::string frame4 = Frame(4, "TIT2", Latin1("Title"));
  // Six counts the four size bytes, the flag-byte count (1) and the one flags byte.
  EXPECT_EQ(TitleOf(Tag(4, SyncSafe(6) + std::string("\x01\x00", 2) + frame4, 0x40)), "Title");
  // An extended header larger than the tag, or too small: no frames, but the size stands.
  const std::string bad = Tag(4, SyncSafe(5000) + std::string("\x01\x00", 2) + frame4, 0x40);
  EXPECT_EQ(Read(bad).tags.title, "");
  // The extended header is rejected, yet the size is still the tag's full length.
  EXPECT_EQ(Read(bad).size, bad.size());
  // Five is smaller than the six bytes such a header needs.
  EXPECT_EQ(TitleOf(Tag(4, SyncSafe(5) + std::string("\x01\x00", 2) + frame4, 0x40)), "");
  // A footer adds ten bytes to the tag.
  const std::string body = frame4;
  // Tag adds no footer, so the header with flag 0x10 and the "3DI" footer, the same fields
  // reversed, are built by hand; the total is the body plus twenty bytes.
  const std::string footed = "ID3\x04" + std::string(1, '\0') + "\x10" + SyncSafe(body.size()) +
                             body + "3DI\x04" + std::string(1, '\0') + "\x10" +
                             SyncSafe(body.size());
  EXPECT_EQ(Read(footed).size, footed.size());
  EXPECT_EQ(Read(footed).tags.title, "Title");
}

TEST(Id3v2, DamagedTags) {
  const std::string good = Frame(3, "TIT2", Latin1("Kept"));
  // A frame that runs past the tag ends the walk; the frames before it stand.
  EXPECT_EQ(TitleOf(Tag(3, good + Frame(3, "TALB", Latin1("x")).substr(0, 10) + "\x7F")), "Kept");
  const AudioTags past = Read(Tag(3, good + "TALB" + Be32(0x7FFFFFFF) + std::string(2, '\0'))).tags;
  EXPECT_EQ(past.title, "Kept");
  EXPECT_EQ(past.album, "");
  // Padding, or bytes that are no frame identifier, end it too.
  EXPECT_EQ(Read(Tag(3, good + std::string(20, '\0') + Frame(3, "TALB", Latin1("x")))).tags.album,
            "");
  // A lower-case identifier is not taken as a frame, which ends the walk.
  EXPECT_EQ(Read(Tag(3, good + Frame(3, "talb", Latin1("x")))).tags.album, "");
  // A tag declared larger than the file: what is there is read, the declared size returned.
  const std::string cut = "ID3\x03" + std::string(2, '\0') + SyncSafe(100000) + good;
  EXPECT_EQ(Read(cut).tags.title, "Kept");
  // Ten header bytes plus the declared 100000.
  EXPECT_EQ(Read(cut).size, 100010u);
  // Version 2.2 compression was never defined: the tag is skipped whole.
  const std::string compressed = Tag(2, Frame(2, "TT2", Latin1("Hidden")), 0x40);
  EXPECT_EQ(Read(compressed).tags.title, "");
  EXPECT_EQ(Read(compressed).size, compressed.size());
}

struct HeaderCase {
  const char* what;
  std::string bytes;
  std::uint64_t size;
};

// The size comes from the header bytes alone: ten plus the sync-safe size, ten more for a footer
// in version 2.4 only, and 0 for a size byte with its top bit set, versions 1 and 5, revision
// 0xFF, fewer than ten bytes or no "ID3".
TEST(Id3v2, TagSizeFromTheHeader) {
  const std::vector<HeaderCase> cases = {
      {"version 2.3", "ID3\x03" + std::string(2, '\0') + SyncSafe(1000), 1010},
      {"version 2.4 with footer", "ID3\x04" + std::string(1, '\0') + "\x10" + SyncSafe(1000), 1020},
      {"footer flag in 2.3 means nothing",
       "ID3\x03" + std::string(1, '\0') + "\x10" + SyncSafe(1000), 1010},
      {"largest size", "ID3\x03" + std::string(2, '\0') + "\x7F\x7F\x7F\x7F", 10 + 0x0FFFFFFFull},
      {"size byte with its top bit", "ID3\x03" + std::string(2, '\0') + "\x00\x00\x80\x00", 0},
      {"version 5", "ID3\x05" + std::string(2, '\0') + SyncSafe(1000), 0},
      {"version 1", "ID3\x01" + std::string(2, '\0') + SyncSafe(1000), 0},
      {"revision 0xFF", "ID3\x03\xFF" + std::string(1, '\0') + SyncSafe(1000), 0},
      {"cut header", "ID3\x03" + std::string(2, '\0') + "\x00\x00", 0},
      {"no tag", "RIFF" + std::string(6, '\0'), 0},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(
        Id3v2TagSize(Bytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size())),
        c.size);
  }
}

// 128 bytes: "TAG", then title, artist and album of 30 bytes each, a four-digit year, a 30-byte
// comment and one genre byte; `field` pads with zeros or cuts to the size, and the artist's
// trailing spaces check trimming.
std::string Id3v1(const std::string& title, const std::string& comment30, std::uint8_t genre) {
  std::string tag = "TAG";
  const auto field = [](std::string text, std::size_t size) {
    text.resize(size, '\0');
    return text;
  };
  tag += field(title, 30) + field("Artist   ", 30) + field("Album", 30) + "2004" +
         field(comment30, 30) + static_cast<char>(genre);
  return tag;
}

bool ReadV1(const std::string& bytes, AudioTags& tags) {
  return ReadId3v1(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), tags);
}

TEST(Id3v1, VersionsAndEncodings) {
  AudioTags v10;
  // A 30-byte comment leaves no room for a track, so this is version 1.0; genre 17 is Rock.
  ASSERT_TRUE(ReadV1(Id3v1("Caf\xE9", std::string(30, 'c'), 17), v10));
  EXPECT_EQ(v10.title, "Café");  // not UTF-8: ISO 8859-1
  EXPECT_EQ(v10.performer, "Artist");
  EXPECT_EQ(v10.album, "Album");
  EXPECT_EQ(v10.recordedDate, "2004");
  EXPECT_EQ(v10.comment, std::string(30, 'c'));
  EXPECT_EQ(v10.track, "");
  EXPECT_EQ(v10.genre, "Rock");

  AudioTags v11;
  ASSERT_TRUE(ReadV1(
      Id3v1("Café", "Note" + std::string(24, '\0') + std::string(1, '\0') + "\x09", 255), v11));
  EXPECT_EQ(v11.title, "Café");  // valid UTF-8, as ffmpeg writes it
  EXPECT_EQ(v11.comment, "Note");
  EXPECT_EQ(v11.track, "9");
  EXPECT_EQ(v11.genre, "");  // 255: none

  AudioTags none;
  // A tag whose fields are all zero bytes is not reported, nor one without the "TAG" signature.
  EXPECT_FALSE(ReadV1("TAG" + std::string(124, '\0'), none));
  EXPECT_FALSE(ReadV1("TAB" + std::string(125, '\0'), none));
}

}  // namespace
}  // namespace vxa::test
