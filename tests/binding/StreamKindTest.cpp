/*
 * Checks StreamKindFromName against a table: the "Stream_" names General through Max give ordinals
 * 0 to 7 in any ASCII case. Any other text gives -1, including a name with spaces around it, a
 * shortened name or non-ASCII bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "VantrelixDll.h"

namespace {

TEST(StreamKindFromName, MatchesEnumeratorNamesInAnyAsciiCase) {
  const struct {
    std::string name;
    std::int32_t ordinal;
  } cases[] = {
      {"Stream_General", 0},
      {"Stream_Video", 1},
      {"STREAM_VIDEO", 1},
      {"stream_video", 1},
      {"sTrEaM_vIdEo", 1},
      {"Stream_Audio", 2},
      {"Stream_Text", 3},
      {"Stream_Chapters", 4},
      {"Stream_Image", 5},
      {"Stream_Menu", 6},
      {"Stream_Max", 7},
      {"Stream_mAx", 7},
      {"", -1},
      {"Stream_Other", -1},
      {"Stream_Video ", -1},
      {" Stream_Video", -1},
      {"Stream_Vide", -1},
      {"Stream_", -1},
      {"Video", -1},
      // A letter outside ASCII never matches, even one whose low bits equal an ASCII letter's.
      {"Stream_Vid\xC5o", -1},
      {"Stream_Vid\xE5o", -1},
      {"Stream_Vid\xC3\xA9o", -1},
  };
  // PrintToString shows the name escaped, so a failing case with raw bytes stays readable.
  for (const auto& c : cases)
    EXPECT_EQ(StreamKindFromName(c.name), c.ordinal) << testing::PrintToString(c.name);
}

}  // namespace
