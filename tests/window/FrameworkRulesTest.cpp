// The framework's rules that need no window: the title, the error text, placement and scaling.
#include <gtest/gtest.h>

#include "Density.h"
#include "Placement.h"
#include "TextRules.h"

namespace {

using namespace framework;

// The title is the file name after the last backslash, slash or drive colon, cut at its first full
// stop, with the first letter kept and the rest lower-cased. So "VIEWER.EXE" gives "Viewer",
// "fields.viewer.exe" gives "fields", a full stop in a folder name is ignored, and ".hidden.exe"
// gives an empty title.
TEST(TitleFromExecutablePath, IsTheFileNameCutAtItsFirstFullStopWithTheRestInLowerCase) {
  struct Case {
    const char* path;
    const char* title;
  };
  for (const Case c :
       {Case{"C:\\Program Files\\Viewer\\Project1.exe", "Project1"},
        Case{"C:\\VIEWER.EXE", "Viewer"}, Case{"Z:\\srv\\fields.viewer.exe", "fields"},
        Case{"Z:\\srv\\my.dir\\tool", "tool"}, Case{"Z:/srv/Mixed.Case.EXE", "Mixed"},
        Case{"D:NAME.EXE", "Name"}, Case{"C:\\.hidden.exe", ""}, Case{"C:\\X.EXE", "X"},
        Case{"C:\\\xC9T\xC9.EXE", "\xC9t\xE9"}}) {  // lower case by the ANSI code page
    EXPECT_EQ(TitleFromExecutablePath(c.path), c.title) << c.path;
  }
}

// A full stop is added only when the last byte is above '.', compared unsigned. '/', digits,
// letters and 0xE9 get one, while '.', '!', ')', ',' and '-' do not, and empty text stays empty.
TEST(MessageWithFullStop, IsAppendedAfterACharacterAboveTheFullStop) {
  struct Case {
    const char* message;
    const char* shown;
  };
  for (const Case c :
       {Case{"Unable to insert a line", "Unable to insert a line."},
        Case{"Dll not found.", "Dll not found."}, Case{"Stop!", "Stop!"},
        Case{"(see above)", "(see above)"}, Case{"error 42", "error 42."},
        Case{"ends in a slash/", "ends in a slash/."}, Case{"ends in a comma,", "ends in a comma,"},
        Case{"ends in a hyphen-", "ends in a hyphen-"}, Case{"ends in \xE9", "ends in \xE9."},
        Case{"", ""}}) {
    EXPECT_EQ(MessageWithFullStop(c.message), c.shown) << c.message;
  }
}

// The origin is the desktop's corner plus half the size difference, rounded down and never less
// than the corner. For example, 1920 - 801 = 1119 gives 559, and 1200 - 769 = 431 gives 215. With
// a left edge of -1280, (3200 - 800) / 2 = 1200 gives -80, and 768 - 769 is clamped to 0.
TEST(CentredOrigin, IsHalfTheDifferenceFromTheDesktopsCornerAndNeverNegative) {
  struct Case {
    RECT desktop;
    SIZE window;
    POINT origin;
  };
  for (const Case c :
       {Case{{0, 0, 1920, 1200}, {801, 769}, {559, 215}},
        Case{{0, 0, 1024, 768}, {801, 769}, {111, 0}}, Case{{0, 0, 800, 600}, {1201, 1153}, {0, 0}},
        Case{{-1280, 0, 1920, 1024}, {800, 600}, {-80, 212}},
        Case{{0, 0, 801, 769}, {801, 769}, {0, 0}}}) {
    const POINT origin = CentredOrigin(c.desktop, c.window);
    EXPECT_EQ(origin.x, c.origin.x);
    EXPECT_EQ(origin.y, c.origin.y);
  }
}

// The length is scaled by density / 96, with halves rounded up. So 793 * 1.5 = 1189.5 gives 1190,
// 11 * 1.25 = 13.75 gives 14, and 9 * 0.75 = 6.75 gives 7.
TEST(ScaleForDensity, ScalesFromNinetySixPixelsPerInchRoundingToNearest) {
  struct Case {
    int length;
    int density;
    int scaled;
  };
  for (const Case c :
       {Case{793, 96, 793}, Case{793, 144, 1190}, Case{742, 144, 1113}, Case{11, 144, 17},
        Case{11, 120, 14}, Case{27, 192, 54}, Case{0, 144, 0}, Case{9, 72, 7}}) {
    EXPECT_EQ(ScaleForDensity(c.length, c.density), c.scaled) << c.length << " at " << c.density;
  }
}

}  // namespace
