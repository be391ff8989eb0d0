/*
 * Checks the text helpers used to build the report. SplitText appends the pieces of a text to a
 * list that may already hold entries, giving one piece more than there are delimiters. PadName and
 * AppendPadName pad a name with spaces to 41 characters and never shorten a longer one. Trim
 * strips every byte from 0 through 32 from both ends and leaves all other bytes alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextFunctions.h"

namespace {

// One input text and the pieces it must split into, in order.
struct SplitCase {
  std::string text;
  std::vector<std::string> pieces;
};

TEST(SplitText, GivesOnePieceMoreThanDelimiters) {
  // Empty text still gives one empty piece, and a trailing delimiter gives a trailing empty piece.
  // A CR before LF stays in its piece, because only '\n' is the delimiter.
  const SplitCase cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a\nb", {"a", "b"}},
      {"a\n", {"a", ""}},
      {"\n", {"", ""}},
      {"\n\na\n\n", {"", "", "a", "", ""}},
      {"General\r\nCount : x\r\n", {"General\r", "Count : x\r", ""}},
  };
  for (const SplitCase& c : cases) {
    // The list starts with one entry, so the test shows that SplitText appends to the list rather
    // than replacing it.
    std::vector<std::string> list{"kept"};
    SplitText(list, c.text, '\n');
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(list, expected) << "text: " << testing::PrintToString(c.text);
  }
}

TEST(SplitText, HandlesLongTextsPieceByPiece) {
  std::string text;
  // Builds 1000 lines, "0\n" through "999\n": 1000 delimiters, so 1001 pieces with the last one
  // empty.
  for (int i = 0; i < 1000; ++i) text += std::to_string(i) + "\n";
  std::vector<std::string> list;
  SplitText(list, text, '\n');
  ASSERT_EQ(list.size(), 1001u);
  EXPECT_EQ(list[0], "0");
  EXPECT_EQ(list[999], "999");
  EXPECT_EQ(list[1000], "");
}

TEST(PadName, PadsToTheColumnAndNeverCuts) {
  const struct {
    std::size_t length;
    std::size_t padded;
  } cases[] = {{0, 41}, {1, 41}, {40, 41}, {41, 41}, {42, 42}, {45, 45}};
  for (const auto& c : cases) {
    const std::string name(c.length, 'n');
    const std::string padded = PadName(name);
    EXPECT_EQ(padded.size(), c.padded) << "name length " << c.length;
    EXPECT_EQ(padded.substr(0, c.length), name);
    // Everything after the name must be spaces.
    EXPECT_EQ(padded.find_first_not_of(' ', c.length), std::string::npos);
    std::string line = "x: ";
    AppendPadName(line, name);
    // The padding is counted from the name, not from the start of the line: "x: " plus a
    // 1-character name gives 3 + 41 = 44 characters.
    EXPECT_EQ(line, "x: " + padded) << "appended after text, the name is padded alone";
  }
}

TEST(Trim, RemovesEveryControlCodeAndSpaceAtBothEnds) {
  // Bytes 0 through 32 count as trimmable, so NUL, tab, CR, LF and space all go, while 127 and
  // bytes of 128 or more stay even when char is signed.
  const struct {
    std::string text;
    std::string trimmed;
  } cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {std::string("\x01\x1F \x20", 4), ""},
      {"  Format : x\r", "Format : x"},
      {"a b", "a b"},
      {"\x7F", "\x7F"},            // DEL is above 32 and stays
      {"\xA0x\xA0", "\xA0x\xA0"},  // so do bytes of 128 or more
      {std::string("\0a\0", 3), "a"},
  };
  // PrintToString shows embedded NULs and control bytes readably in any failure message.
  for (const auto& c : cases)
    EXPECT_EQ(Trim(c.text), c.trimmed) << "text: " << testing::PrintToString(c.text);
}

}  // namespace
