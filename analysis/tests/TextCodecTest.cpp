// The library's text encodings: legacy 8-bit tags read as Windows-1252, and the 8-bit family's
// conversion, which never maps a character to a look-alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/Source.h"
#include "core/TextCodec.h"
#include "formats/Analyser.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vxa::test {
namespace {

Bytes AsBytes(const std::string& text) {
  return Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string U32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

std::string Chunk(const std::string& id, const std::string& body) {
  return id + U32(static_cast<std::uint32_t>(body.size())) + body +
         (body.size() % 2 != 0 ? std::string(1, '\0') : std::string());
}

TEST(TextCodecTest, Windows1252GivesTheCharactersOfItsUpperControlRange) {
  const struct {
    const char* bytes;
    const char* utf8;
  } cases[] = {
      {"\x80", "\u20AC"},  // euro sign
      {"\x93quoted\x94 \x91single\x92", "\u201Cquoted\u201D \u2018single\u2019"},
      {"\x85\x96\x97\x99", "\u2026\u2013\u2014\u2122"},  // ellipsis, dashes, trade mark
      {"\x8A\x8C\x8E\x9A\x9C\x9E\x9F\x83", "\u0160\u0152\u017D\u0161\u0153\u017E\u0178\u0192"},
      {"\x82\x84\x86\x87\x88\x89\x8B\x95\x98\x9B",
       "\u201A\u201E\u2020\u2021\u02C6\u2030\u2039\u2022\u02DC\u203A"},
      // The five bytes the code page leaves undefined keep their own code points.
      {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
      // Above 0x9F it is ISO 8859-1; below 0x80 ASCII.
      {"Caf\xE9 \xA0\xFF\x7F", "Caf\u00E9 \u00A0\u00FF\x7F"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Windows1252ToUtf8(AsBytes(c.bytes)), c.utf8) << c.bytes;
  }
  EXPECT_EQ(Windows1252ToUtf8(AsBytes(std::string("a\x80\0b", 4))), "a\u20AC") << "ends at zero";
}

TEST(TextCodecTest, CleanUtf8KeepsValidUtf8AndReadsAnythingElseAsWindows1252) {
  EXPECT_EQ(CleanUtf8(AsBytes("\u201Cok\u201D \u03B1\u4E2D")), "\u201Cok\u201D \u03B1\u4E2D");
  EXPECT_EQ(CleanUtf8(AsBytes("\x93Hi\x94 \x80"
                              "5")),
            "\u201CHi\u201D \u20AC"
            "5");
  EXPECT_EQ(CleanUtf8(AsBytes("\xC3\xA9 then \xE9")), "\u00C3\u00A9 then \u00E9")
      << "one stray byte makes the whole text 8-bit";
}

TEST(TextCodecTest, ARiffInfoTagInWindows1252ShowsItsCurlyQuotesAndEuro) {
  const std::string format = std::string("\x01\x00\x01\x00", 4) + U32(8000) + U32(16000) +
                             std::string("\x02\x00\x10\x00", 4);
  const std::string info = "INFO" +
                           Chunk("INAM", std::string("\x93Price\x94 \x80"
                                                     "5\0",
                                                     11)) +
                           Chunk("IART", "Caf\xE9 \x96 Trio");
  const std::string body =
      "WAVE" + Chunk("fmt ", format) + Chunk("data", std::string(16, '\0')) + Chunk("LIST", info);
  const std::string file = "RIFF" + U32(static_cast<std::uint32_t>(body.size())) + body;

  MemorySource source(AsBytes(file));
  const MediaReport report = AnalyseSource(source);
  const std::string* title = report.General().Find("Title");
  const std::string* performer = report.General().Find("Performer");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(performer, nullptr);
  EXPECT_EQ(*title,
            "\u201CPrice\u201D \u20AC"
            "5");
  EXPECT_EQ(*performer, "Caf\u00E9 \u2013 Trio");
}

#if defined(_WIN32)
// The test program declares no code page, so under Wine its ANSI code page is 1252.
TEST(TextCodecTest, TheEightBitFamilyGivesQuestionMarksNeverLookAlikes) {
  ASSERT_EQ(GetACP(), 1252u);
  const struct {
    const char* utf8;
    std::string narrow;
  } cases[] = {
      {"C:\\media\\a.mp4", "C:\\media\\a.mp4"},
      {"Caf\u00E9 \u20AC \u201Cq\u201D", "Caf\xE9 \x80 \x93q\x94"},  // in the code page
      {"a\uFF0Fb", "a?b"},            // fullwidth solidus, best fit "/"
      {"a\u2215b", "a?b"},            // division slash, best fit "/"
      {"a\uFF3Cb", "a?b"},            // fullwidth reverse solidus, best fit "\"
      {"\uFF02x\uFF02", "?x?"},       // fullwidth quotation mark, best fit '"'
      {"\u0100\u03B1\u4E2D", "???"},  // A with macron (best fit "A"), Greek, CJK
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToNarrow(c.utf8), c.narrow) << c.utf8;
  }
  EXPECT_EQ(NarrowToUtf8("Caf\xE9 \x80"), "Caf\u00E9 \u20AC");
}
#endif

}  // namespace
}  // namespace vxa::test
