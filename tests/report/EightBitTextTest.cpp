#include <gtest/gtest.h>

#include <string>

#include "EightBitText.h"

namespace {

struct ConversionCase {
  const char* what;
  std::u16string wide;
  std::string eightBit;
};

TEST(EightBitFromWide, UnicodeToUtf8LosesNothingButLoneSurrogates) {
#if defined(_WIN32)
  const std::string lone = "\xEF\xBF\xBD";  // U+FFFD
#else
  const std::string lone = "?";
#endif
  const ConversionCase cases[] = {
      {"empty", u"", ""},
      {"Latin, Greek and CJK", u"Caf\u00E9 \u03B1\u4E2D", "Caf\xC3\xA9 \xCE\xB1\xE4\xB8\xAD"},
      {"a pair of surrogates is one character", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"a lone high surrogate keeps the character after it",
       u"\xD800"
       u"A",
       lone + "A"},
      {"a lone low surrogate", u"A\xDC00", "A" + lone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EightBitFromWide(c.wide, EightBitEncoding::Utf8), c.eightBit) << c.what;
}

// The test programs carry no manifest: code page 1252 under Wine, ASCII in the C locale natively.
TEST(EightBitFromWide, CharactersTheCodePageLacksBecomeQuestionMarksNeverLookAlikes) {
#if defined(_WIN32)
  const std::string pair = "??";  // the system's: one for each half
#else
  const std::string pair = "?";
#endif
  const ConversionCase cases[] = {
      {"ASCII stays", u"Format : x", "Format : x"},
      {"CJK", u"Name\u4E2D", "Name?"},
      // Best fit would make "Width" of the full-width letters, and "A" of the macron one.
      {"full-width letters", u"\uFF37idth", "?idth"},
      {"a Latin letter outside the code page", u"\u0100", "?"},
      {"a pair of surrogates outside the code page", u"a\U0001F600b", "a" + pair + "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(EightBitFromWide(c.wide), c.eightBit) << c.what;
#if defined(_WIN32)
  EXPECT_EQ(EightBitFromWide(u"Caf\u00E9"), "Caf\xE9");
  EXPECT_EQ(EightBitFromWide(std::wstring_view(L"Caf\u00E9")), "Caf\xE9");
  EXPECT_EQ(WideFromEightBit("Caf\xE9"), L"Caf\u00E9");
#endif
}

}  // namespace
