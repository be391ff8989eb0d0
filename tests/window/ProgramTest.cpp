// The finished program, started as a user starts it (from a folder of its own, with or without the
// library beside it) and driven from outside through its windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "FieldReport.h"
#include "GuiProbe.h"
#include "VantrelixDll.h"
#include "WindowTestPaths.h"

namespace {

using probe::Dismissal;

const std::string kWork = probe::WindowsPath(VX_WORK_DIR);
const std::string kProgram = probe::WindowsPath(VX_PROGRAM);
const std::string kStandIn = probe::WindowsPath(VX_STANDIN_LIBRARY);
const std::string kMissingEntry = probe::WindowsPath(VX_MISSING_ENTRY_LIBRARY);
constexpr char kCaption[] = "Vantrelix fields viewer";

bool SameClass(HWND window, const char* name) {
  return _stricmp(probe::ClassName(window).c_str(), name) == 0;
}

// The stand-in library in this process gives the report that the window must show.
class RecordingSink : public ReportSink {
 public:
  void AddLine(const std::string& line) override { lines.push_back(line); }
  int MeasureWidth(const std::string&) override { return 0; }
  void SetHorizontalExtent(int) override {}
  std::vector<std::string> lines;
};

// The lines the report makes, also for a file that the library cannot open (the error that
// follows them is then in `error`).
std::vector<std::string> ExpectedReport(const std::string& path, std::string* error = nullptr) {
  if (!LoadAnalysisLibrary("Vantrelix.dll"))
    throw std::runtime_error("the stand-in library is not beside the tests");
  RecordingSink sink;
  try {
    BuildFieldReport(path, sink);
  } catch (const std::runtime_error& failure) {
    if (error == nullptr) throw;
    *error = failure.what();
  }
  return sink.lines;
}

// The report's line for a field, found by its name.
std::string FieldValue(const std::vector<std::string>& lines, const std::string& name) {
  for (const std::string& line : lines) {
    if (line.rfind(name + " ", 0) == 0 && line.size() > 43) return line.substr(43);
  }
  return {};
}

// The widest of the lines in the list's font, "Courier New" of 11 pixels at 96 pixels per inch.
int WidestLine(const std::vector<std::string>& lines) {
  HDC screen = GetDC(nullptr);
  HFONT font =
      CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Courier New");
  HGDIOBJ previous = SelectObject(screen, font);
  int widest = 0;
  for (const auto& line : lines) {
    std::wstring wide(line.size() + 1, L'\0');
    wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, line.data(),
                                                        static_cast<int>(line.size()), wide.data(),
                                                        static_cast<int>(wide.size()))));
    SIZE size{};
    GetTextExtentPoint32W(screen, wide.data(), static_cast<int>(wide.size()), &size);
    widest = std::max<int>(widest, size.cx);
  }
  SelectObject(screen, previous);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  return widest;
}

std::vector<std::string> Concatenated(std::vector<std::string> first,
                                      const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// A viewer started from its own folder; the test's working folder is elsewhere, so the library
// can only be found beside the program.
struct Viewer {
  Viewer(const std::string& folderName,
         const std::vector<std::pair<std::string, std::string>>& files,
         const std::string& executable, const std::vector<std::string>& arguments = {})
      : folder(kWork + "\\" + folderName),
        process((probe::PrepareFolder(folder, files), folder + "\\" + executable), kWork,
                arguments) {}

  // Waits for the main window to appear and finds its controls.
  bool WaitForMainWindow() {
    form = probe::WaitForWindow([&] {
      HWND found = probe::FindWindowOfClass(process.Id(), "TForm1");
      return found != nullptr && IsWindowVisible(found) ? found : nullptr;
    });
    if (form == nullptr) return false;
    for (HWND child : probe::Children(form)) {
      if (SameClass(child, "ListBox")) list = child;
      if (SameClass(child, "Edit")) edit = child;
      if (SameClass(child, "Button")) button = child;
    }
    return list != nullptr && edit != nullptr && button != nullptr && probe::WaitForIdle(form);
  }

  // Clicks the button and waits for the open dialog.
  HWND OpenDialog() {
    PostMessageA(button, BM_CLICK, 0, 0);
    return probe::WaitForWindow([&] { return probe::FindOpenDialog(process.Id()); });
  }

  // Picks a file through the dialog and waits until the window is back in its message loop.
  ::testing::AssertionResult Pick(const std::string& path) {
    HWND dialog = OpenDialog();
    if (dialog == nullptr) return ::testing::AssertionFailure() << "no open dialog";
    probe::ChooseFile(dialog, path);
    if (!probe::WaitUntil([&] { return !IsWindow(dialog); }))
      return ::testing::AssertionFailure() << "dialog stays";
    if (!probe::WaitForIdle(form)) return ::testing::AssertionFailure() << "window does not answer";
    return ::testing::AssertionSuccess();
  }

  int Extent() const { return static_cast<int>(SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0)); }

  std::string folder;
  probe::ChildProcess process;
  HWND form = nullptr;
  HWND list = nullptr;
  HWND edit = nullptr;
  HWND button = nullptr;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    probe::SetScreenDensity(96);
    CreateDirectoryA(kWork.c_str(), nullptr);
  }
  void TearDown() override { probe::SetScreenDensity(96); }

  static std::vector<std::pair<std::string, std::string>> WithStandIn() {
    return {{kProgram, "Project1.exe"}, {kStandIn, "Vantrelix.dll"}};
  }

  // A small file for the library to look at: a PNG signature and a few bytes.
  static std::string MakeFile(const std::string& name) {
    const std::string path = kWork + "\\" + name;
    probe::WriteFile(path,
                     std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(64, '\x01'));
    return path;
  }
};

// Starting without the library.

struct NoLibraryCase {
  const char* executable;
  Dismissal dismissal;
  const char* title;
};

void PrintTo(const NoLibraryCase& c, std::ostream* out) { *out << c.executable; }

std::string NoLibraryCaseName(const ::testing::TestParamInfo<NoLibraryCase>& info) {
  static const char* const kHow[] = {"Enter", "Escape", "CloseBox", "OkButton"};
  std::string name =
      std::string(info.param.executable) + "_" + kHow[static_cast<int>(info.param.dismissal)];
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class ProgramWithoutLibrary : public ProgramTest,
                              public ::testing::WithParamInterface<NoLibraryCase> {};

TEST_P(ProgramWithoutLibrary, SaysDllNotFoundBeforeTheWindowAppearsAndEndsWithExitCodeZero) {
  const NoLibraryCase& c = GetParam();
  Viewer viewer("nolib", {{kProgram, c.executable}}, c.executable);
  ASSERT_TRUE(viewer.process.Started());

  HWND box = probe::WaitForWindow([&] { return probe::FindMessageBox(viewer.process.Id()); });
  ASSERT_NE(box, nullptr);
  const probe::MessageBoxContent content = probe::ReadMessageBox(box);
  EXPECT_EQ(content.caption, c.title);
  EXPECT_EQ(content.text, "Dll not found.");
  EXPECT_EQ(content.buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(content.icon, nullptr);
  const LONG centreX = (content.bounds.left + content.bounds.right) / 2;
  const LONG centreY = (content.bounds.top + content.bounds.bottom) / 2;
  EXPECT_NEAR(centreX, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
  EXPECT_NEAR(centreY, GetSystemMetrics(SM_CYSCREEN) / 2, 2);

  // The main window exists but has not appeared: the box is the only visible window.
  HWND form = probe::FindWindowOfClass(viewer.process.Id(), "TForm1");
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(IsWindowVisible(form));
  EXPECT_EQ(probe::VisibleTopLevelWindows(viewer.process.Id()), std::vector<HWND>{box});

  probe::Dismiss(box, c.dismissal);
  DWORD exitCode = 99;
  ASSERT_TRUE(viewer.process.WaitForExit(10000, exitCode));
  EXPECT_EQ(exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Dismissals, ProgramWithoutLibrary,
    ::testing::Values(NoLibraryCase{"Project1.exe", Dismissal::EnterKey, "Project1"},
                      NoLibraryCase{"Project1.exe", Dismissal::EscapeKey, "Project1"},
                      NoLibraryCase{"Project1.exe", Dismissal::CloseBox, "Project1"},
                      NoLibraryCase{"Project1.exe", Dismissal::OkButton, "Project1"},
                      NoLibraryCase{"VIEWER.EXE", Dismissal::EnterKey, "Viewer"},
                      NoLibraryCase{"fields.viewer.exe", Dismissal::EscapeKey, "fields"}),
    NoLibraryCaseName);

// The window and its layout.

struct Layout {
  SIZE client;
  RECT list, edit, button;  // left, top, right, bottom in the client area
};

Layout ReadLayout(const Viewer& viewer) {
  return Layout{probe::ClientSize(viewer.form), probe::RectInParent(viewer.list),
                probe::RectInParent(viewer.edit), probe::RectInParent(viewer.button)};
}

void ExpectRect(const RECT& actual, LONG left, LONG top, LONG width, LONG height, int tolerance,
                const char* what) {
  EXPECT_NEAR(actual.left, left, tolerance) << what;
  EXPECT_NEAR(actual.top, top, tolerance) << what;
  EXPECT_NEAR(actual.right - actual.left, width, tolerance) << what;
  EXPECT_NEAR(actual.bottom - actual.top, height, tolerance) << what;
}

TEST_F(ProgramTest, ShowsTheWindowLaidOutAndCentredWithTheListFocused) {
  Viewer viewer("window", WithStandIn(), "Project1.exe");
  ASSERT_TRUE(viewer.WaitForMainWindow());

  EXPECT_EQ(probe::Text(viewer.form), kCaption);
  const Layout layout = ReadLayout(viewer);
  EXPECT_EQ(layout.client.cx, 793);
  EXPECT_EQ(layout.client.cy, 742);
  ExpectRect(layout.list, 8, 40, 776, 695, 0, "ListBox1");
  ExpectRect(layout.edit, 8, 8, 744, 21, 0, "Edit1");
  ExpectRect(layout.button, 758, 8, 27, 20, 0, "Button1");

  // Tab order is window order: list, edit, button.
  EXPECT_EQ(GetWindow(viewer.form, GW_CHILD), viewer.list);
  EXPECT_EQ(GetWindow(viewer.list, GW_HWNDNEXT), viewer.edit);
  EXPECT_EQ(GetWindow(viewer.edit, GW_HWNDNEXT), viewer.button);

  const LONG listStyle = GetWindowLongA(viewer.list, GWL_STYLE);
  EXPECT_TRUE(listStyle & LBS_NOINTEGRALHEIGHT);
  EXPECT_FALSE(listStyle & (LBS_SORT | LBS_MULTIPLESEL | LBS_EXTENDEDSEL | LBS_OWNERDRAWFIXED |
                            LBS_OWNERDRAWVARIABLE | LBS_DISABLENOSCROLL));
  EXPECT_TRUE(GetWindowLongA(viewer.edit, GWL_STYLE) & ES_READONLY);
  EXPECT_EQ(probe::Text(viewer.button), "...");
  EXPECT_EQ(probe::Text(viewer.edit), "");
  EXPECT_EQ(SendMessageA(viewer.list, LB_GETCOUNT, 0, 0), 0);
  const LONG formStyle = GetWindowLongA(viewer.form, GWL_STYLE);
  EXPECT_EQ(formStyle & (WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
            WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  EXPECT_EQ(GetMenu(viewer.form), nullptr);

  RECT outer{};
  GetWindowRect(viewer.form, &outer);
  const LONG desktopWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const LONG desktopHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  EXPECT_EQ(outer.left, GetSystemMetrics(SM_XVIRTUALSCREEN) +
                            std::max(0L, (desktopWidth - (outer.right - outer.left)) / 2));
  EXPECT_EQ(outer.top, GetSystemMetrics(SM_YVIRTUALSCREEN) +
                           std::max(0L, (desktopHeight - (outer.bottom - outer.top)) / 2));

  GUITHREADINFO thread{};
  thread.cbSize = sizeof(thread);
  ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(viewer.form, nullptr), &thread));
  EXPECT_EQ(thread.hwndFocus, viewer.list);

  PostMessageA(viewer.form, WM_CLOSE, 0, 0);
  DWORD exitCode = 99;
  ASSERT_TRUE(viewer.process.WaitForExit(10000, exitCode));
  EXPECT_EQ(exitCode, 0u);
}

TEST_F(ProgramTest, ResizingKeepsEachControlAnchored) {
  Viewer viewer("resize", WithStandIn(), "Project1.exe");
  ASSERT_TRUE(viewer.WaitForMainWindow());
  RECT outer{};
  GetWindowRect(viewer.form, &outer);

  for (const SIZE change : {SIZE{150, 90}, SIZE{-200, -300}}) {
    SetWindowPos(viewer.form, nullptr, 0, 0, outer.right - outer.left + change.cx,
                 outer.bottom - outer.top + change.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(probe::WaitForIdle(viewer.form));
    const Layout layout = ReadLayout(viewer);
    ASSERT_EQ(layout.client.cx, 793 + change.cx);
    ASSERT_EQ(layout.client.cy, 742 + change.cy);
    // The list follows all four edges, the edit the left and right, the button the top right.
    ExpectRect(layout.list, 8, 40, 776 + change.cx, 695 + change.cy, 0, "ListBox1");
    ExpectRect(layout.edit, 8, 8, 744 + change.cx, 21, 0, "Edit1");
    ExpectRect(layout.button, 758 + change.cx, 8, 27, 20, 0, "Button1");
  }
}

TEST_F(ProgramTest, AtHigherDensityEverythingIsScaled) {
  int rowAtDesign = 0;
  {
    Viewer viewer("density96", WithStandIn(), "Project1.exe");
    ASSERT_TRUE(viewer.WaitForMainWindow());
    rowAtDesign = static_cast<int>(SendMessageA(viewer.list, LB_GETITEMHEIGHT, 0, 0));
  }
  probe::SetScreenDensity(144);
  Viewer viewer("density144", WithStandIn(), "Project1.exe");
  ASSERT_TRUE(viewer.WaitForMainWindow());
  const Layout layout = ReadLayout(viewer);
  // 1.5 times every length, give or take the rounding of each.
  EXPECT_NEAR(layout.client.cx, 793 * 1.5, 1);
  EXPECT_NEAR(layout.client.cy, 742 * 1.5, 1);
  ExpectRect(layout.list, 12, 60, 1164, 1043, 1, "ListBox1");
  ExpectRect(layout.edit, 12, 12, 1116, 32, 1, "Edit1");
  ExpectRect(layout.button, 1137, 12, 41, 30, 1, "Button1");
  // The list's own font grows with it: rows 1.5 times as high.
  const int row = static_cast<int>(SendMessageA(viewer.list, LB_GETITEMHEIGHT, 0, 0));
  EXPECT_NEAR(row, rowAtDesign * 1.5, 1) << "row height at 96 dpi: " << rowAtDesign;
  // The density comes from the manifest: aware of each monitor's, in its second version.
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(viewer.form)),
            DPI_AWARENESS_PER_MONITOR_AWARE);
}

// Reports.

TEST_F(ProgramTest, APickedFileShowsItsPathAndReportAndCancellingChangesNothing) {
  const std::string path = MakeFile("picked.png");
  const auto expected = ExpectedReport(path);
  ASSERT_GT(expected.size(), 10u);

  Viewer viewer("report", WithStandIn(), "Project1.exe");
  ASSERT_TRUE(viewer.WaitForMainWindow());

  HWND dialog = viewer.OpenDialog();
  ASSERT_NE(dialog, nullptr);
  // The system's Explorer-style dialog, resizable, without a read-only box.
  EXPECT_EQ(probe::ClassName(GetDlgItem(dialog, 0x47C)), "ComboBoxEx32");
  EXPECT_TRUE(GetWindowLongA(dialog, GWL_STYLE) & WS_THICKFRAME);
  const HWND readOnlyBox = GetDlgItem(dialog, 0x410);
  EXPECT_TRUE(readOnlyBox == nullptr || !IsWindowVisible(readOnlyBox));
  EXPECT_FALSE(IsWindowEnabled(viewer.form)) << "the dialog is modal";
  probe::ChooseFile(dialog, path);
  ASSERT_TRUE(probe::WaitUntil([&] { return !IsWindow(dialog); }));
  ASSERT_TRUE(probe::WaitForIdle(viewer.form));

  EXPECT_EQ(probe::FindMessageBox(viewer.process.Id()), nullptr);
  EXPECT_EQ(probe::Text(viewer.edit), path);
  EXPECT_EQ(probe::ListItems(viewer.list), expected);
  EXPECT_EQ(viewer.Extent(), WidestLine(expected));
  EXPECT_EQ(SendMessageA(viewer.list, LB_GETTOPINDEX, 0, 0), 0) << "appending does not scroll";
  EXPECT_TRUE(IsWindowVisible(viewer.list)) << "drawing is back on after the report";

  dialog = viewer.OpenDialog();
  ASSERT_NE(dialog, nullptr);
  probe::Cancel(dialog);
  ASSERT_TRUE(probe::WaitUntil([&] { return !IsWindow(dialog); }));
  ASSERT_TRUE(probe::WaitForIdle(viewer.form));
  EXPECT_EQ(probe::Text(viewer.edit), path);
  EXPECT_EQ(probe::ListItems(viewer.list), expected);
  EXPECT_EQ(probe::FindMessageBox(viewer.process.Id()), nullptr);
}

TEST_F(ProgramTest, TwoFilesInTurnAppendTheirReportsAndEveryLineStillScrollsToItsEnd) {
  const std::string longer = MakeFile("a-file-with-a-long-name-so-its-lines-are-wider.png");
  const std::string shorter = MakeFile("b.png");
  const auto first = ExpectedReport(longer);
  const auto second = ExpectedReport(shorter);
  ASSERT_GT(WidestLine(first), WidestLine(second)) << "the first report must hold the widest line";

  Viewer viewer("twofiles", WithStandIn(), "Project1.exe");
  ASSERT_TRUE(viewer.WaitForMainWindow());
  ASSERT_TRUE(viewer.Pick(longer));
  ASSERT_TRUE(viewer.Pick(shorter));
  EXPECT_EQ(probe::Text(viewer.edit), shorter);
  EXPECT_EQ(probe::ListItems(viewer.list), Concatenated(first, second));
  EXPECT_EQ(viewer.Extent(), WidestLine(first))
      << "the second report must not narrow the scroll range";

  // The same file again appends its report again.
  ASSERT_TRUE(viewer.Pick(shorter));
  EXPECT_EQ(probe::ListItems(viewer.list), Concatenated(Concatenated(first, second), second));
}

TEST_F(ProgramTest, ATypedNameOfAMissingFileGivesItsLinesThenOneErrorBoxThatSaysSo) {
  const std::string missing = kWork + "\\no-such-file.bin";
  DeleteFileA(missing.c_str());
  std::string error;
  const auto expected = ExpectedReport(missing, &error);
  ASSERT_GT(expected.size(), 10u);
  ASSERT_EQ(error, "Vantrelix.dll could not open \"" + missing + "\"");

  Viewer viewer("missingfile", WithStandIn(), "Project1.exe");
  ASSERT_TRUE(viewer.WaitForMainWindow());
  HWND dialog = viewer.OpenDialog();
  ASSERT_NE(dialog, nullptr);
  probe::ChooseFile(dialog, missing);
  HWND box = probe::WaitForWindow([&] { return probe::FindMessageBox(viewer.process.Id()); });
  ASSERT_NE(box, nullptr);
  // Every line is there before the box says why the values are empty.
  EXPECT_EQ(probe::ListItems(viewer.list), expected);
  EXPECT_EQ(probe::Text(viewer.edit), missing);
  const probe::MessageBoxContent content = probe::ReadMessageBox(box);
  EXPECT_EQ(content.text, error) << "no full stop after the closing quotation mark";
  EXPECT_EQ(content.caption, "Project1");
  EXPECT_EQ(content.buttons, std::vector<std::string>{"OK"});
  EXPECT_NE(content.icon, nullptr);

  probe::Dismiss(box, Dismissal::OkButton);
  ASSERT_TRUE(probe::WaitUntil([&] { return !IsWindow(box); }));
  ASSERT_TRUE(probe::WaitForIdle(viewer.form));
  Sleep(300);
  EXPECT_EQ(probe::FindMessageBox(viewer.process.Id()), nullptr) << "exactly one error box";
  EXPECT_EQ(probe::ListItems(viewer.list), expected);
}

// A character as drawn on the screen, in its cell: from its origin to the next one's, the height of
// the line.
struct DrawnCharacter {
  wchar_t character;
  RECT cell;
};

// "U+65E5": a character as the messages name it.
std::string CodePoint(wchar_t character) {
  char text[16] = {};
  snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
  return text;
}

// Boxes drawn for characters that no font has all look alike; glyphs of different characters never
// do. So each cell must hold more than its background, and differ from the cell of every other
// character.
::testing::AssertionResult GlyphsNotBoxes(const probe::Capture& capture,
                                          const std::vector<DrawnCharacter>& drawn) {
  std::vector<std::vector<std::uint32_t>> images;
  for (const DrawnCharacter& d : drawn) {
    images.push_back(probe::CapturedPixels(capture, d.cell));
    const auto& image = images.back();
    if (image.empty()) {
      return ::testing::AssertionFailure()
             << "the cell of " << CodePoint(d.character) << " is not on screen";
    }
    if (std::all_of(image.begin(), image.end(), [&](auto pixel) { return pixel == image[0]; })) {
      return ::testing::AssertionFailure() << CodePoint(d.character) << " is not drawn";
    }
  }
  for (size_t i = 0; i < drawn.size(); ++i) {
    for (size_t j = i + 1; j < drawn.size(); ++j) {
      const bool sameSize =
          drawn[i].cell.right - drawn[i].cell.left == drawn[j].cell.right - drawn[j].cell.left;
      if (drawn[i].character != drawn[j].character && sameSize && images[i] == images[j]) {
        return ::testing::AssertionFailure()
               << CodePoint(drawn[i].character) << " and " << CodePoint(drawn[j].character)
               << " are drawn alike: boxes, not glyphs";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  wide.resize(
      static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                              wide.data(), static_cast<int>(wide.size()))));
  return wide;
}

// Where a path's file name, without its extension, lies in a text: [first, end) in UTF-16 units.
std::pair<size_t, size_t> FileNameIn(const std::wstring& text) {
  return {text.rfind(L'\\') + 1, text.rfind(L'.')};
}

// The cells of an edit's characters [first, end), from the positions the edit itself gives, once
// the edit has scrolled its text's end into view (a long path's file name lies past its right
// edge).
std::vector<DrawnCharacter> EditCells(HWND edit, const std::wstring& text, size_t first,
                                      size_t end) {
  SendMessageA(edit, EM_SETSEL, text.size(), text.size());
  SendMessageA(edit, EM_SCROLLCARET, 0, 0);
  RECT client{};
  GetClientRect(edit, &client);
  const auto x = [edit](size_t index) {
    return static_cast<short>(LOWORD(SendMessageA(edit, EM_POSFROMCHAR, index, 0)));
  };
  std::vector<DrawnCharacter> cells;
  for (size_t i = first; i < end; ++i) {
    RECT cell{x(i), client.top, x(i + 1), client.bottom};
    MapWindowPoints(edit, nullptr, reinterpret_cast<POINT*>(&cell), 2);
    cells.push_back({text[i], cell});
  }
  return cells;
}

// The cells of the characters [first, end) of a list's line in view, the advances measured in the
// list's font ("Courier New" of 11 pixels at 96 pixels per inch) at the given density. The list is
// first scrolled sideways as far as needed to show them, and no further than its horizontal
// extent lets it: how far it scrolled is in `scrolled`, how far it had to in `wanted`.
std::vector<DrawnCharacter> ListCells(HWND list, int index, const std::wstring& line, size_t first,
                                      size_t end, int pixelsPerInch, int& wanted, int& scrolled) {
  // The system draws an item's text one pixel in from the row's left edge.
  constexpr int kTextIndent = 1;
  const int rowHeight = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  const int top = (index - static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0))) * rowHeight;
  HDC screen = GetDC(nullptr);
  HFONT font = CreateFontA(-MulDiv(11, pixelsPerInch, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Courier New");
  HGDIOBJ previous = SelectObject(screen, font);
  const auto x = [&](size_t length) {
    SIZE size{};
    GetTextExtentPoint32W(screen, line.data(), static_cast<int>(length), &size);
    return kTextIndent + static_cast<int>(size.cx);
  };
  // The list scrolls by pixels, at most to its extent less its width (a list of another process
  // does not give its scroll position, so it is worked out from the two).
  RECT client{};
  GetClientRect(list, &client);
  wanted = std::max(0, std::min(x(first), x(end) - static_cast<int>(client.right)));
  const int extent = static_cast<int>(SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0));
  scrolled = std::clamp(wanted, 0, std::max(0, extent - static_cast<int>(client.right)));
  SendMessageA(list, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, scrolled), 0);
  std::vector<DrawnCharacter> cells;
  for (size_t i = first; i < end; ++i) {
    RECT cell{x(i) - scrolled, top, x(i + 1) - scrolled, top + rowHeight};
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&cell), 2);
    cells.push_back({line[i], cell});
  }
  SelectObject(screen, previous);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  return cells;
}

TEST_F(ProgramTest, GreekAndJapaneseFileNamesArePickedAndReportedUnderTheirNamesInGlyphs) {
  ASSERT_EQ(GetACP(), static_cast<UINT>(CP_UTF8)) << "the tests carry the program's manifest";
  for (const int density : {96, 144}) {
    SCOPED_TRACE(std::to_string(density) + " dpi");
    probe::SetScreenDensity(static_cast<DWORD>(density));
    Viewer viewer("scripts" + std::to_string(density), WithStandIn(), "Project1.exe");
    ASSERT_TRUE(viewer.WaitForMainWindow());
    std::vector<std::string> shown;
    for (const std::string name : {"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC.png",
                                   "\u65E5\u672C\u8A9E\u306E\u540D\u524D.png"}) {
      const std::string path = MakeFile(name);
      const auto expected = ExpectedReport(path);
      ASSERT_EQ(FieldValue(expected, "CompleteName"), path);
      ASSERT_EQ(FieldValue(expected, "Format"), "PNG") << "the library reads the file";
      ASSERT_TRUE(viewer.Pick(path)) << path;
      EXPECT_EQ(probe::FindMessageBox(viewer.process.Id()), nullptr) << path;
      EXPECT_EQ(probe::Text(viewer.edit), path);
      const auto header = static_cast<int>(shown.size());
      shown.insert(shown.end(), expected.begin(), expected.end());
      EXPECT_EQ(probe::ListItems(viewer.list), shown);

      // This report's lines in view, its CompleteName selected.
      const auto nameLine =
          static_cast<int>(std::find_if(shown.begin() + header, shown.end(),
                                        [](const std::string& line) {
                                          return line.rfind("CompleteName ", 0) == 0;
                                        }) -
                           shown.begin());
      SendMessageA(viewer.list, LB_SETTOPINDEX, static_cast<WPARAM>(header), 0);
      SendMessageA(viewer.list, LB_SETCURSEL, static_cast<WPARAM>(nameLine), 0);
      EXPECT_EQ(SendMessageA(viewer.list, LB_GETTOPINDEX, 0, 0), header);

      // The file name in glyphs, in Edit1 and in the list, once drawn.
      const std::wstring widePath = Wide(path);
      const auto [first, end] = FileNameIn(widePath);
      const auto editCells = EditCells(viewer.edit, widePath, first, end);
      const std::wstring line = Wide(shown[static_cast<size_t>(nameLine)]);
      const size_t pathStart = line.size() - widePath.size();
      int wanted = 0;
      int scrolled = 0;
      const auto listCells = ListCells(viewer.list, nameLine, line, pathStart + first,
                                       pathStart + end, density, wanted, scrolled);
      EXPECT_EQ(scrolled, wanted) << "the list's extent reaches the end of the file name";
      RECT window{};
      GetWindowRect(viewer.form, &window);
      probe::Capture capture;
      const auto drawn = [&] {
        capture = probe::CaptureScreen(window);
        return GlyphsNotBoxes(capture, editCells) && GlyphsNotBoxes(capture, listCells);
      };
      probe::WaitUntil(drawn);
      EXPECT_TRUE(GlyphsNotBoxes(capture, editCells)) << "Edit1: " << path;
      EXPECT_TRUE(GlyphsNotBoxes(capture, listCells)) << "ListBox1: " << path;
      // A picture to look at.
      probe::SaveBitmap(capture, kWork + "\\scripts-" + std::to_string(density) + "dpi-" +
                                     std::to_string(header == 0 ? 1 : 2) + ".bmp");
    }
  }
}

TEST_F(ProgramTest, FilesOnTheCommandLineAreReportedInTurnOnceTheWindowIsShown) {
  const std::string first = MakeFile("first \u03B1.png");
  const std::string second = MakeFile("second.png");
  const auto expected = Concatenated(ExpectedReport(first), ExpectedReport(second));
  Viewer viewer("commandline", WithStandIn(), "Project1.exe", {first, second});
  ASSERT_TRUE(viewer.WaitForMainWindow());
  ASSERT_TRUE(probe::WaitUntil([&] {
    return SendMessageA(viewer.list, LB_GETCOUNT, 0, 0) >= static_cast<LRESULT>(expected.size());
  }));
  ASSERT_TRUE(probe::WaitForIdle(viewer.form));
  EXPECT_EQ(probe::ListItems(viewer.list), expected);
  EXPECT_EQ(probe::Text(viewer.edit), second);
  EXPECT_EQ(probe::FindMessageBox(viewer.process.Id()), nullptr);
}

TEST_F(ProgramTest, TheUnpackedPackageStartsFindsItsLibraryAndReportsAFixture) {
  const std::string folder = probe::WindowsPath(VX_PACKAGE_DIR);
  for (const char* file :
       {"Project1.exe", "Vantrelix.dll", "vantrelix-fields.exe", "README.txt", "LICENSE.txt"}) {
    EXPECT_NE(GetFileAttributesA((folder + "\\" + file).c_str()), INVALID_FILE_ATTRIBUTES)
        << file << " is not in the package";
  }
  const std::string fixture = probe::WindowsPath(VX_PACKAGE_FIXTURE);
  probe::ChildProcess process(folder + "\\Project1.exe", kWork, {fixture});
  ASSERT_TRUE(process.Started());
  HWND form = probe::WaitForWindow([&] {
    HWND found = probe::FindWindowOfClass(process.Id(), "TForm1");
    return found != nullptr && IsWindowVisible(found) ? found : nullptr;
  });
  ASSERT_NE(form, nullptr) << "no window: the library beside it was not found";
  HWND list = nullptr;
  for (HWND child : probe::Children(form)) {
    if (SameClass(child, "ListBox")) list = child;
  }
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(probe::WaitUntil([&] { return SendMessageA(list, LB_GETCOUNT, 0, 0) > 10; }));
  ASSERT_TRUE(probe::WaitForIdle(form));
  const auto items = probe::ListItems(list);
  EXPECT_EQ(items.front(), "-----General-----");
  EXPECT_EQ(FieldValue(items, "CompleteName"), fixture);
  EXPECT_NE(FieldValue(items, "Format"), "");
  EXPECT_EQ(probe::FindMessageBox(process.Id()), nullptr);
}

TEST_F(ProgramTest, ALibraryLackingAnEntryGivesOneErrorBoxAndTheWindowGoesOn) {
  const std::string path = MakeFile("entry.png");
  Viewer viewer("missingentry", {{kProgram, "Project1.exe"}, {kMissingEntry, "Vantrelix.dll"}},
                "Project1.exe");
  ASSERT_TRUE(viewer.WaitForMainWindow());

  HWND dialog = viewer.OpenDialog();
  ASSERT_NE(dialog, nullptr);
  probe::ChooseFile(dialog, path);
  HWND box = probe::WaitForWindow([&] { return probe::FindMessageBox(viewer.process.Id()); });
  ASSERT_NE(box, nullptr);
  const probe::MessageBoxContent content = probe::ReadMessageBox(box);
  EXPECT_EQ(content.caption, "Project1");
  EXPECT_EQ(content.text, "Vantrelix.dll has no entry point VantrelixA_Get.");
  EXPECT_EQ(content.buttons, std::vector<std::string>{"OK"});
  EXPECT_NE(content.icon, nullptr);
  EXPECT_EQ(probe::Text(viewer.edit), path);
  EXPECT_EQ(SendMessageA(viewer.list, LB_GETCOUNT, 0, 0), 0);

  probe::Dismiss(box, Dismissal::EnterKey);
  ASSERT_TRUE(probe::WaitUntil([&] { return !IsWindow(box); }));
  ASSERT_TRUE(probe::WaitForIdle(viewer.form));
  Sleep(300);
  EXPECT_EQ(probe::FindMessageBox(viewer.process.Id()), nullptr) << "exactly one error box";
  EXPECT_TRUE(IsWindowVisible(viewer.form));

  // The window still answers the next click.
  dialog = viewer.OpenDialog();
  ASSERT_NE(dialog, nullptr);
  probe::Cancel(dialog);
  ASSERT_TRUE(probe::WaitUntil([&] { return !IsWindow(dialog); }));
}

TEST_F(ProgramTest, AScreenshotOfAReportIsNotBlank) {
  const std::string path = MakeFile("shown.png");
  Viewer viewer("screenshot", WithStandIn(), "Project1.exe");
  ASSERT_TRUE(viewer.WaitForMainWindow());
  ASSERT_TRUE(viewer.Pick(path));

  // Text in the list: dark pixels in its area, on its light background.
  RECT window{};
  GetWindowRect(viewer.form, &window);
  RECT list{};
  GetClientRect(viewer.list, &list);
  MapWindowPoints(viewer.list, nullptr, reinterpret_cast<POINT*>(&list), 2);
  probe::Capture capture;
  int dark = 0;
  int light = 0;
  const auto drawn = [&] {
    capture = probe::CaptureScreen(window);
    dark = 0;
    light = 0;
    for (const std::uint32_t pixel : probe::CapturedPixels(capture, list)) {
      const int brightness = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
      if (brightness < 200) ++dark;
      if (brightness > 600) ++light;
    }
    return dark > 2000 && light > dark;
  };
  probe::WaitUntil(drawn);  // the one repaint after the report reaches the screen
  probe::SaveBitmap(capture, kWork + "\\screenshot.bmp");
  EXPECT_GT(dark, 2000) << "no text drawn in the list";
  EXPECT_GT(light, dark) << "the list has no light background";
}

}  // namespace
