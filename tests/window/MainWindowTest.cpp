// The main window inside the test's own process: its fonts, its report sink, and the error path
// of a list that refuses a line, seen through a subclassed list box.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <thread>

#include "Application.h"
#include "FieldReport.h"
#include "GuiProbe.h"
#include "ListBoxReportSink.h"
#include "TextRules.h"
#include "Unit1.h"
#include "WindowTestPaths.h"

namespace {

using framework::Application;

// Handles every message already queued for this thread, then returns at once without waiting, so
// work posted to the windows is done before a test looks at them; anything posted after it returns
// needs another call.
void Pump() {
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Keeps the lines a report adds, in order, and measures nothing (width 0, extent ignored), so a
// report can be built with no window involved.
class RecordingSink : public ReportSink {
 public:
  void AddLine(const std::string& line) override { lines.push_back(line); }
  int MeasureWidth(const std::string&) override { return 0; }
  void SetHorizontalExtent(int) override {}
  std::vector<std::string> lines;
};

// The lines the window's list should show for that file: the same report built into a
// RecordingSink, which the list tests compare against.
std::vector<std::string> ExpectedReport(const std::string& path) {
  RecordingSink sink;
  BuildFieldReport(path, sink);
  return sink.lines;
}

// The face and metrics are read once, while `width` measures later, each call on its own drawing
// surface with the font selected.
struct FontFacts {
  std::string face;
  TEXTMETRICA metrics{};
  int Width(const std::string& text) const { return width(text); }
  std::function<int(const std::string&)> width;
};

// What a window's font really draws with, measured on that window's own drawing surface.
FontFacts FactsOf(HWND window) {
  // The face and metrics come from a surface with this font selected, so they tell what GDI really
  // matched rather than what was asked for.
  const HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
  FontFacts facts;
  framework::TWindowDC dc(window);
  framework::TSelectedObject selected(dc.Get(), font);
  char face[LF_FACESIZE] = {};
  GetTextFaceA(dc.Get(), sizeof(face), face);
  facts.face = face;
  GetTextMetricsA(dc.Get(), &facts.metrics);
  // The window and font are captured by value, so the measuring function still works after
  // FactsOf's surface is released when it returns.
  facts.width = [window, font](const std::string& text) {
    // The 8-bit text in the process's code page, measured as UTF-16.
    std::wstring wide(text.size() + 1, L'\0');
    wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(),
                                                        static_cast<int>(text.size()), wide.data(),
                                                        static_cast<int>(wide.size()))));
    framework::TWindowDC measuring(window);
    framework::TSelectedObject measuringFont(measuring.Get(), font);
    SIZE size{};
    GetTextExtentPoint32W(measuring.Get(), wide.data(), static_cast<int>(wide.size()), &size);
    return static_cast<int>(size.cx);
  };
  return facts;
}

// Watches what the list box is asked to do, and refuses appends from a given one on.
struct ListWatch {
  // Everything is static because a window procedure carries no object, so one list at a time can
  // be watched; this holds the list's previous procedure, saved by Install and put back by Remove.
  static inline WNDPROC original = nullptr;
  static inline int appendsBeforeRefusal = -1;  // -1: never refuse
  // What a refused LB_ADDSTRING returns; the tests use LB_ERR and LB_ERRSPACE.
  static inline LRESULT refusal = LB_ERR;
  // The wParam of each WM_SETREDRAW the list received, in order: FALSE while drawing is off, TRUE
  // when it is back on.
  static inline std::vector<WPARAM> redraws;

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETREDRAW) redraws.push_back(wParam);
    // Post-decrement: with a count of 2, the first two appends pass (2 to 1, 1 to 0) and the third
    // finds 0 and is refused; the count has then dropped to -1, so it is set back to 0 and every
    // later append is refused too; with -1 nothing is counted.
    if (message == LB_ADDSTRING && appendsBeforeRefusal >= 0 && appendsBeforeRefusal-- == 0) {
      appendsBeforeRefusal = 0;
      return refusal;
    }
    // Everything not refused goes to the list's own procedure, so the list otherwise behaves as
    // usual.
    return CallWindowProcA(original, window, message, wParam, lParam);
  }
  // Clears the records and turns refusal off before swapping procedures, so a test must set
  // `refusal` and `appendsBeforeRefusal` after calling Install, never before.
  static void Install(HWND list) {
    redraws.clear();
    appendsBeforeRefusal = -1;
    original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListWatch::Procedure)));
  }
  // Must follow Install on the same list, since it restores the procedure that Install saved.
  static void Remove(HWND list) {
    SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  }
};

class MainWindowTest : public ::testing::Test {
 protected:
  // One main window is created for the whole suite and shared by every test; the Pump lets the
  // messages of Show be handled before its visibility is checked.
  static void SetUpTestSuite() {
    Application().Initialize();
    Application().SetParameters({});  // the test's own arguments name no files
    Application().CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    Form1->Show();
    Pump();
    ASSERT_TRUE(IsWindowVisible(Form1->Handle()))
        << "the stand-in library must sit beside the tests";
  }
  static void TearDownTestSuite() {
    if (Form1 != nullptr) Form1->Close();
    Pump();
  }
  // Each test starts with an empty list, a zero horizontal extent and an empty edit box, since the
  // tests compare the list's exact contents and its extent.
  void SetUp() override {
    SendMessageA(List(), LB_RESETCONTENT, 0, 0);
    SendMessageA(List(), LB_SETHORIZONTALEXTENT, 0, 0);
    Form1->Edit1->SetText("");
  }

  static HWND List() { return Form1->ListBox1->Handle(); }

  // Clicks the button; a helper thread picks the file in the real dialog and answers (and
  // records) every message box until the click has been handled.
  static std::vector<probe::MessageBoxContent> ClickAndPick(const std::string& path) {
    std::vector<probe::MessageBoxContent> boxes;
    std::atomic<bool> clickDone = false;
    // BM_CLICK blocks this thread inside the modal open dialog and inside any message box the
    // click shows, each in its own message loop, so only another thread can drive them.
    std::thread helper([&] {
      const DWORD self = GetCurrentProcessId();
      HWND dialog = probe::WaitForWindow([&] { return probe::FindOpenDialog(self); });
      if (dialog == nullptr) return;
      probe::ChooseFile(dialog, path);
      // Boxes are read and dismissed one at a time, waiting for each to close so the same box is
      // never recorded twice, until the main thread reports the click handled.
      while (!clickDone) {
        if (HWND box = probe::FindMessageBox(self)) {
          boxes.push_back(probe::ReadMessageBox(box));
          probe::Dismiss(box, probe::Dismissal::OkButton);
          probe::WaitUntil([&] { return !IsWindow(box); });
        }
        // Polls every 20 milliseconds.
        Sleep(20);
      }
    });
    SendMessageA(Form1->Button1->Handle(), BM_CLICK, 0, 0);  // returns when the click was handled
    // Set only after SendMessage returns, so the helper cannot stop while the click might still
    // show a box; `boxes` is read only after join, which orders the helper's writes before the
    // read.
    clickDone = true;
    helper.join();
    // Handles whatever the click posted rather than handled directly.
    Pump();
    return boxes;
  }

  // Runs `action` (which posts what the window is to handle) and pumps the window's messages until
  // they are handled; a helper thread meanwhile answers and records every message box.
  static std::vector<probe::MessageBoxContent> PumpAnsweringBoxes(
      const std::function<void()>& action) {
    std::vector<probe::MessageBoxContent> boxes;
    std::atomic<bool> done = false;
    std::thread helper([&] {
      const DWORD self = GetCurrentProcessId();
      while (!done) {
        if (HWND box = probe::FindMessageBox(self)) {
          boxes.push_back(probe::ReadMessageBox(box));
          // The list's line count when the box was seen is added to its text, so a test can tell
          // at which point of the work the box came: after a first report of n lines the text ends
          // " [after n lines]".
          boxes.back().text += " [after " + std::to_string(Form1->ListBox1->Count()) + " lines]";
          probe::Dismiss(box, probe::Dismissal::OkButton);
          probe::WaitUntil([&] { return !IsWindow(box); });
        }
        Sleep(20);
      }
    });
    // The action only posts; the Pump runs the handler on this thread, and a message box shown
    // inside it runs a modal loop until the helper dismisses it, so `done` is set only once all of
    // that is over.
    action();
    Pump();
    done = true;
    helper.join();
    return boxes;
  }

  // Runs `action`, which opens the list's context menu; a helper thread reads the menu's commands
  // and chooses the one at `choice` (-1: dismisses it with Esc).
  static std::vector<probe::MenuCommand> UseContextMenu(const std::function<void()>& action,
                                                        int choice) {
    std::vector<probe::MenuCommand> commands;
    std::thread helper([&] {
      // The menu is found by its window class among this process's visible windows; when none
      // appears in time the helper ends and `commands` stays empty.
      HWND menu = probe::WaitForWindow([] { return probe::FindPopupMenu(GetCurrentProcessId()); });
      if (menu == nullptr) return;
      commands = probe::MenuCommands(menu);
      if (choice >= 0) {
        probe::ChooseMenuCommand(menu, choice);
      } else {
        // Esc posted to the menu window closes it without choosing a command.
        PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 1);
      }
      // Waits until the menu is gone or hidden, so the join below does not return while it is
      // still up.
      probe::WaitUntil([&] { return !IsWindow(menu) || !IsWindowVisible(menu); });
    });
    // The first Pump dispatches the posted click or key; the menu's tracking loop then runs on
    // this thread until the helper chooses or dismisses; the second Pump handles what the closing
    // menu posted.
    action();
    Pump();
    helper.join();
    Pump();
    return commands;
  }

  // Holds keys down for this thread's messages from now on (none: all up again).
  static void HoldKeys(std::initializer_list<int> keys) {
    // SetKeyboardState replaces this thread's key state table, which GetKeyState reads while the
    // posted key messages are handled; 0x80 marks a key as down, and an empty list releases them
    // all.
    BYTE state[256] = {};
    for (const int key : keys) state[key] = 0x80;
    SetKeyboardState(state);
  }

  // A key press followed by its release: a repeat count of 1, and on the release 0xC0000001 also
  // sets the previous-state and transition bits (30 and 31); WM_SYSKEYDOWN is paired with
  // WM_SYSKEYUP.
  static void PostKey(UINT message, WPARAM key) {
    PostMessageA(List(), message, key, 1);
    PostMessageA(List(), message == WM_KEYDOWN ? WM_KEYUP : WM_SYSKEYUP, key, 0xC0000001);
  }

  // Fills the list with a few lines of several scripts.
  static std::vector<std::string> FillList() {
    // Labels padded so the colon stands in the same column: "Title" is 5 characters plus 36
    // spaces, "Performer" 9 plus 32, both 41.
    const std::vector<std::string> lines = {
        "-----General-----",
        "Title" + std::string(36, ' ') + ": \u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC",
        "Album" + std::string(36, ' ') + ": \u041A\u0438\u0440\u0438\u043B\u043B\u0438\u0446\u0430",
        "Performer" + std::string(32, ' ') + ": \u6F22\u5B57 \u20AC"};
    // Goes through the same sink a report uses, so the list holds the lines exactly as a report
    // would add them.
    TListBoxReportSink sink(*Form1->ListBox1);
    for (const auto& line : lines) sink.AddLine(line);
    return lines;
  }

  // A 48-byte file (8 fixed bytes plus 40) in the work folder; CreateDirectoryA's result is
  // ignored, so an existing folder is left as it is.
  static std::string TestFile() {
    const std::string path = probe::WindowsPath(VX_WORK_DIR) + "\\inprocess.png";
    CreateDirectoryA(probe::WindowsPath(VX_WORK_DIR).c_str(), nullptr);
    probe::WriteFile(path, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\x02'));
    return path;
  }
};

// The list's font, checked by what it draws rather than by what was asked for.
TEST_F(MainWindowTest, TheListDrawsInAFixedPitchCourierNewOfElevenPixels) {
  const FontFacts list = FactsOf(List());
  EXPECT_EQ(list.face, "Courier New");
  // The cell height minus the internal leading is the character height, the size the font is asked
  // for in.
  EXPECT_EQ(list.metrics.tmHeight - list.metrics.tmInternalLeading, 11);
  // TMPF_FIXED_PITCH set means variable pitch.
  EXPECT_FALSE(list.metrics.tmPitchAndFamily & TMPF_FIXED_PITCH);
  // Narrow and wide letters giving the same width is what proves a fixed pitch in practice.
  EXPECT_EQ(list.Width("iiiiiiiiii"), list.Width("WWWWWWWWWW"));
  EXPECT_EQ(list.Width("::::::::::"), list.Width("MMMMMMMMMM"));
  // Ten characters at 7 pixels each give 70.
  EXPECT_EQ(list.Width("0123456789"), 70)
      << "Liberation Mono draws 7 pixels a character at this size";
}

TEST_F(MainWindowTest, TheWindowAndItsEditAndButtonUseMsSansSerifOfElevenPixels) {
  const FontFacts form = FactsOf(Form1->Handle());
  EXPECT_EQ(form.face, "MS Sans Serif");
  EXPECT_EQ(form.metrics.tmHeight - form.metrics.tmInternalLeading, 11);
  // A cell height of 13 with a character height of 11 means 2 pixels of internal leading.
  EXPECT_EQ(form.metrics.tmHeight, 13) << "the text height the layout was made with";
  EXPECT_NE(form.Width("iiiiiiiiii"), form.Width("WWWWWWWWWW")) << "a proportional font";
  const auto fontOf = [](HWND window) { return SendMessageA(window, WM_GETFONT, 0, 0); };
  // The edit and the button share the window's very font handle, while the list has one of its
  // own.
  EXPECT_EQ(fontOf(Form1->Edit1->Handle()), fontOf(Form1->Handle()));
  EXPECT_EQ(fontOf(Form1->Button1->Handle()), fontOf(Form1->Handle()));
  EXPECT_NE(fontOf(List()), fontOf(Form1->Handle()));
}

// A character drawn alone in a font, black on white, in a square of three times the font's height.
std::vector<std::uint32_t> DrawnAlone(HFONT font, wchar_t character) {
  framework::TWindowDC screen(nullptr);
  HDC memory = CreateCompatibleDC(screen.Get());
  TEXTMETRICW metrics{};
  HGDIOBJ previousFont = SelectObject(memory, font);
  GetTextMetricsW(memory, &metrics);
  const int side = 3 * metrics.tmHeight;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = side;
  info.bmiHeader.biHeight = -side;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
  const RECT all{0, 0, side, side};
  SetBkColor(memory, RGB(255, 255, 255));
  SetTextColor(memory, RGB(0, 0, 0));
  // ETO_OPAQUE fills the whole square with the white background before the character is drawn.
  ExtTextOutW(memory, metrics.tmHeight, metrics.tmHeight, ETO_OPAQUE, &all, &character, 1, nullptr);
  // GDI may batch drawing, so it is flushed before the bitmap's memory is read.
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  std::vector<std::uint32_t> image(pixels, pixels + static_cast<size_t>(side) * side);
  // The previous objects are selected back before the bitmap and surface are deleted.
  SelectObject(memory, previousBitmap);
  SelectObject(memory, previousFont);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return image;
}

// The list's font alone, through the system's font linking. (The edit's bitmap face is not linked:
// the edit control completes it through the system's script fallback as it draws, which
// ProgramTest checks on the screen, as it does the list's drawing.)
TEST_F(MainWindowTest, TheListsFontDrawsGreekCyrillicAndCjkAsGlyphsNotBoxes) {
  // Boxes for characters that no font has all look alike; glyphs of different characters never
  // do, and each holds ink.
  const std::wstring characters =
      L"\u03B1\u03A9\u03BB\u0416\u044F\u0446\u65E5\u672C\u8A9E\u306E\u5B57";
  // Only the list is checked, for the reason given above the test.
  for (const HWND control : {List()}) {
    const auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    const std::string face = FactsOf(control).face;
    std::vector<std::vector<std::uint32_t>> images;
    for (const wchar_t c : characters) {
      images.push_back(DrawnAlone(font, c));
      // A character drawn with no ink leaves every pixel equal to the first one.
      EXPECT_NE(std::count(images.back().begin(), images.back().end(), images.back().front()),
                static_cast<std::ptrdiff_t>(images.back().size()))
          << face << ": U+" << std::hex << static_cast<int>(c) << " is not drawn";
    }
    // Every pair is compared once: 11 characters make 55 pairs.
    for (size_t i = 0; i < images.size(); ++i) {
      for (size_t j = i + 1; j < images.size(); ++j) {
        EXPECT_TRUE(images[i] != images[j])
            << face << ": U+" << std::hex << static_cast<int>(characters[i]) << " and U+"
            << static_cast<int>(characters[j]) << " are drawn alike: boxes, not glyphs";
      }
    }
  }
}

TEST_F(MainWindowTest, TheWindowShowsTheProgramsIcon) {
  // LoadIconA returns the icon resource of the running program, which the window's big icon must
  // be.
  const HICON icon = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(Form1->Handle(), WM_GETICON, ICON_BIG, 0)), icon);
  EXPECT_NE(SendMessageA(Form1->Handle(), WM_GETICON, ICON_SMALL, 0), 0);
}

// The sink must measure exactly as the list's font draws, one fixed 7-pixel advance per character.
TEST_F(MainWindowTest, TheSinkMeasuresInTheListsOwnFont) {
  const FontFacts list = FactsOf(List());
  const FontFacts form = FactsOf(Form1->Handle());
  TListBoxReportSink sink(*Form1->ListBox1);
  struct Text {
    std::string text;
    int characters;
  };
  // The 8-bit texts are UTF-8: a character of several bytes is one advance of the fixed pitch.
  for (const Text& t :
       {Text{"", 0}, Text{"Format", 6}, Text{"-----General-----", 17},
        Text{std::string("CompleteName") + std::string(29, ' ') + ": Z:\\a\\b.png",
             12 + 29 + 2 + 10},
        Text{"\t\u00E9t\u00E9 \u00FF\u20AC|~", 9},
        Text{"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u041A\u0438", 11}}) {
    EXPECT_EQ(sink.MeasureWidth(t.text), list.Width(t.text)) << t.text;
    EXPECT_EQ(sink.MeasureWidth(t.text), 7 * t.characters) << t.text;
  }
  // In a proportional font too, the canvas measures exactly as GDI does, from the advances (ASCII)
  // or through GDI (any other character).
  const framework::TTextCanvas canvas(
      Form1->Handle(), reinterpret_cast<HFONT>(SendMessageA(Form1->Handle(), WM_GETFONT, 0, 0)));
  for (const std::string& text :
       {std::string("Wide and narrow: iiiWWW"), std::string("\u00C9t\u00E9 \u00E0 la plage, 12:34"),
        std::string("-----General-----"), std::string(" \x7F\u0080\u009F\u00A0\u00FF")}) {
    EXPECT_EQ(canvas.TextWidth(text), form.Width(text)) << text;
  }
  EXPECT_NE(sink.MeasureWidth("Format"), form.Width("Format"))
      << "not the window's proportional font";
}

// A new sink at each step while the list keeps its extent: 300 is set, 120 and 0 leave it at 300,
// and 500 raises it.
TEST_F(MainWindowTest, TheExtentNeverDropsBelowWhatTheListAlreadyHolds) {
  struct Step {
    int asked;
    int expected;
  };
  for (const Step step : {Step{300, 300}, Step{120, 300}, Step{0, 300}, Step{500, 500}}) {
    TListBoxReportSink sink(*Form1->ListBox1);
    sink.SetHorizontalExtent(step.asked);
    EXPECT_EQ(SendMessageA(List(), LB_GETHORIZONTALEXTENT, 0, 0), step.expected)
        << "asked " << step.asked;
  }
}

TEST_F(MainWindowTest, RedrawIsSuspendedWhileTheSinkLivesAndRestoredWithARepaintOnEveryWayOut) {
  // Both ways out of the sink's scope: the normal end, and unwinding from an exception.
  for (const bool failing : {false, true}) {
    ListWatch::Install(List());
    // Lets what is already queued for the list be handled before the watched steps begin.
    Pump();
    try {
      TListBoxReportSink sink(*Form1->ListBox1);
      EXPECT_EQ(ListWatch::redraws, std::vector<WPARAM>{FALSE});
      // While WM_SETREDRAW is FALSE the default window handling clears WS_VISIBLE, so the window
      // counts as hidden.
      EXPECT_FALSE(IsWindowVisible(List())) << "scroll bar changes are not drawn during a report";
      sink.AddLine("a line");
      sink.SetHorizontalExtent(5000);
      if (failing) throw std::runtime_error("report failed");
    } catch (const std::runtime_error&) {
    }
    // The watch is removed before checking, so nothing later is recorded.
    ListWatch::Remove(List());
    EXPECT_EQ(ListWatch::redraws, (std::vector<WPARAM>{FALSE, TRUE}))
        << (failing ? "after an error" : "normally");
    // With a null rectangle GetUpdateRect returns nonzero only when part of the list still waits
    // to be painted.
    EXPECT_TRUE(GetUpdateRect(List(), nullptr, FALSE)) << "a repaint is due";
    EXPECT_TRUE(IsWindowVisible(List()));
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof bar;
    ASSERT_TRUE(GetScrollBarInfo(List(), OBJID_HSCROLL, &bar));
    // rgstate[0] is the state of the scroll bar as a whole.
    EXPECT_EQ(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u)
        << "the horizontal scroll bar is up to date";
    // Paints the list before the next round starts.
    Pump();
  }
}

TEST_F(MainWindowTest, AddLineRaisesWhenTheListRefuses) {
  // A count of 0 set after Install refuses the very first append; the inner scope ends the sink,
  // and so restores redraw, before the watch is removed.
  for (const LRESULT refusal : {static_cast<LRESULT>(LB_ERR), static_cast<LRESULT>(LB_ERRSPACE)}) {
    ListWatch::Install(List());
    ListWatch::refusal = refusal;
    ListWatch::appendsBeforeRefusal = 0;
    {
      TListBoxReportSink sink(*Form1->ListBox1);
      try {
        sink.AddLine("refused");
        ADD_FAILURE() << "no error for " << refusal;
      } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unable to insert a line");
      }
    }
    ListWatch::Remove(List());
  }
}

TEST_F(MainWindowTest, AListRefusingALineGivesExactlyOneErrorBoxAndTheWindowGoesOn) {
  const std::string path = TestFile();
  const auto expected = ExpectedReport(path);
  ASSERT_GT(expected.size(), 3u);
  const std::string title = framework::TitleFromExecutablePath(VX_INPROCESS_TEST_NAME);

  for (const LRESULT refusal : {static_cast<LRESULT>(LB_ERR), static_cast<LRESULT>(LB_ERRSPACE)}) {
    // Called again at each round, since the previous round's lines would otherwise still be in the
    // list.
    SetUp();
    ListWatch::Install(List());
    ListWatch::refusal = refusal;
    // The report's first two lines are added and the third is refused, which is why at least four
    // lines are asserted above.
    ListWatch::appendsBeforeRefusal = 2;
    const auto boxes = ClickAndPick(path);
    ListWatch::Remove(List());

    ASSERT_EQ(boxes.size(), 1u);
    // The box's text ends with a period that the exception's message does not have.
    EXPECT_EQ(boxes[0].text, "Unable to insert a line.");
    EXPECT_EQ(boxes[0].caption, title);
    EXPECT_EQ(boxes[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(boxes[0].icon, LoadIconA(nullptr, IDI_HAND)) << "the stop icon";
    EXPECT_EQ(Form1->Edit1->Text(), path);
    EXPECT_EQ(probe::ListItems(List()),
              std::vector<std::string>(expected.begin(), expected.begin() + 2));
    EXPECT_EQ(ListWatch::redraws, (std::vector<WPARAM>{FALSE, TRUE}));
    EXPECT_TRUE(IsWindowVisible(List()));

    // The next click works and appends a whole report.
    EXPECT_TRUE(ClickAndPick(path).empty());
    auto both = std::vector<std::string>(expected.begin(), expected.begin() + 2);
    both.insert(both.end(), expected.begin(), expected.end());
    EXPECT_EQ(probe::ListItems(List()), both);
  }
}

TEST_F(MainWindowTest, TheManifestGivesUtf8TheDensityOfEachMonitorAndCommonControls6) {
  EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
            DPI_AWARENESS_PER_MONITOR_AWARE);
  // Common Controls 6: the name resolves, through the manifest's activation context, to the
  // side-by-side assembly of version 6.
  HMODULE controls = GetModuleHandleA("comctl32.dll");
  ASSERT_NE(controls, nullptr);
  char path[MAX_PATH] = {};
  GetModuleFileNameA(controls, path, sizeof(path));
  std::string lower(path);
  // Lowercased so the path test does not depend on the letter case the system reports.
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(lower.find("\\winsxs\\"), std::string::npos) << path;
  EXPECT_NE(lower.find("microsoft.windows.common-controls_6595b64144ccf1df_6."), std::string::npos)
      << path;
}

TEST_F(MainWindowTest, ANewDensityRescalesTheWindowAsAtStartUp) {
  const auto layoutAt = [](int dpi) {
    RECT outer{};
    GetWindowRect(Form1->Handle(), &outer);
    // The bounds the system suggests: the client area scaled, the frame around it.
    RECT suggested{0, 0, MulDiv(793, dpi, 96), MulDiv(742, dpi, 96)};
    AdjustWindowRectEx(&suggested, GetWindowLongA(Form1->Handle(), GWL_STYLE), FALSE,
                       GetWindowLongA(Form1->Handle(), GWL_EXSTYLE));
    // Keeps the window's top left corner where it is.
    OffsetRect(&suggested, outer.left - suggested.left, outer.top - suggested.top);
    SendMessageA(Form1->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    Pump();
  };
  // The row height measured before any change, the base the later rows are scaled from.
  const int rowAt96 = static_cast<int>(SendMessageA(List(), LB_GETITEMHEIGHT, 0, 0));
  // Goes to 144 and then back to 96, so the second round also checks the return to the starting
  // layout.
  for (const int dpi : {144, 96}) {
    layoutAt(dpi);
    const double scale = dpi / 96.0;
    const SIZE client = probe::ClientSize(Form1->Handle());
    // One pixel of tolerance covers the rounding of each scaled value.
    EXPECT_NEAR(client.cx, 793 * scale, 1) << dpi;
    EXPECT_NEAR(client.cy, 742 * scale, 1) << dpi;
    const RECT list = probe::RectInParent(List());
    const RECT button = probe::RectInParent(Form1->Button1->Handle());
    const RECT edit = probe::RectInParent(Form1->Edit1->Handle());
    EXPECT_NEAR(list.left, 8 * scale, 1) << dpi;
    EXPECT_NEAR(list.top, 40 * scale, 1) << dpi;
    EXPECT_NEAR(list.right - list.left, 776 * scale, 1) << dpi;
    EXPECT_NEAR(list.bottom - list.top, 695 * scale, 1) << dpi;
    EXPECT_NEAR(edit.right - edit.left, 744 * scale, 1) << dpi;
    EXPECT_NEAR(button.left, 758 * scale, 1) << dpi;
    EXPECT_NEAR(button.right - button.left, 27 * scale, 1) << dpi;
    EXPECT_EQ(Form1->PixelsPerInch(), dpi);
    // The fonts follow: the list's character height and rows, the window's own font.
    const FontFacts listFont = FactsOf(List());
    EXPECT_NEAR(listFont.metrics.tmHeight - listFont.metrics.tmInternalLeading, 11 * scale, 1);
    EXPECT_NEAR(SendMessageA(List(), LB_GETITEMHEIGHT, 0, 0), rowAt96 * scale, 1) << dpi;
    EXPECT_EQ(SendMessageA(Form1->Edit1->Handle(), WM_GETFONT, 0, 0),
              SendMessageA(Form1->Handle(), WM_GETFONT, 0, 0));
  }
  // Back at 96, the fonts are those of the start.
  EXPECT_EQ(FactsOf(List()).face, "Courier New");
  EXPECT_EQ(FactsOf(Form1->Handle()).face, "MS Sans Serif");
}

TEST_F(MainWindowTest, DroppedFilesAreReportedInOrderAndADroppedFolderIsPassedOverWithOneBox) {
  const std::string work = probe::WindowsPath(VX_WORK_DIR);
  const std::string first = work + "\\dropped \u03B1.png";
  const std::string second = work + "\\dropped \u65E5.png";
  const std::string folder = work + "\\a folder \u0416";
  CreateDirectoryA(work.c_str(), nullptr);
  CreateDirectoryA(folder.c_str(), nullptr);
  for (const auto& path : {first, second}) {
    probe::WriteFile(path, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\x02'));
  }
  const auto one = ExpectedReport(first);
  const auto two = ExpectedReport(second);

  // The drop handle is posted and belongs to the window from then on; the folder sits between the
  // two files.
  const auto boxes = PumpAnsweringBoxes([&] {
    PostMessageA(Form1->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(probe::MakeDrop({first, folder, second})), 0);
  });
  ASSERT_EQ(boxes.size(), 1u);
  // The count in the text shows the box came after the first file's report and before the
  // second's.
  EXPECT_EQ(boxes[0].text, "\"" + folder + "\" is a folder, not a file. [after " +
                               std::to_string(one.size()) + " lines]")
      << "said in its turn, after the first file";
  EXPECT_EQ(boxes[0].icon, LoadIconA(nullptr, IDI_HAND));
  auto both = one;
  both.insert(both.end(), two.begin(), two.end());
  EXPECT_EQ(probe::ListItems(List()), both);
  // The edit box ends up showing the last file handled.
  EXPECT_EQ(Form1->Edit1->Text(), second);
}

TEST_F(MainWindowTest, CtrlCCopiesTheSelectedLineAsUnicodeText) {
  const auto lines = FillList();
  // Selects the last of the four lines.
  SendMessageA(List(), LB_SETCURSEL, 3, 0);
  SetFocus(List());
  probe::SetClipboardText("before");
  // Both the generic and the left key are marked down, so either way of asking for Ctrl finds it
  // held.
  HoldKeys({VK_CONTROL, VK_LCONTROL});
  PostKey(WM_KEYDOWN, 'C');
  Pump();
  HoldKeys({});
  EXPECT_EQ(probe::ClipboardText(), lines[3]);
  EXPECT_EQ(SendMessageA(List(), LB_GETCURSEL, 0, 0), 3) << "the selection stays";

  // Without Ctrl, C is no shortcut; with nothing selected, Ctrl+C copies nothing.
  probe::SetClipboardText("before");
  // First C with no Ctrl held, then Ctrl+C with no line selected; the clipboard keeping "before"
  // shows that neither case copied anything.
  PostKey(WM_KEYDOWN, 'C');
  Pump();
  SendMessageA(List(), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  HoldKeys({VK_CONTROL, VK_LCONTROL});
  PostKey(WM_KEYDOWN, 'C');
  Pump();
  HoldKeys({});
  EXPECT_EQ(probe::ClipboardText(), "before");
}

TEST_F(MainWindowTest, TheListsContextMenuCopiesALineOrAllLines) {
  const auto lines = FillList();
  const std::vector<probe::MenuCommand> bothEnabled = {{"Copy line", true},
                                                       {"Copy all lines", true}};
  SetFocus(List());

  // A right click selects the line under the pointer; "Copy line" copies it.
  probe::SetClipboardText("before");
  RECT item{};
  SendMessageA(List(), LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  const LPARAM at = MAKELPARAM(item.left + 20, (item.top + item.bottom) / 2);
  EXPECT_EQ(UseContextMenu(
                [&] {
                  PostMessageA(List(), WM_RBUTTONDOWN, MK_RBUTTON, at);
                  PostMessageA(List(), WM_RBUTTONUP, 0, at);
                },
                0),
            bothEnabled);
  EXPECT_EQ(SendMessageA(List(), LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(probe::ClipboardText(), lines[2]);

  // The menu key: "Copy all lines", a CRLF between lines.
  EXPECT_EQ(UseContextMenu([] { PostKey(WM_KEYDOWN, VK_APPS); }, 1), bothEnabled);
  EXPECT_EQ(probe::ClipboardText(),
            lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + lines[3]);

  // Shift+F10 with no line selected: only "Copy all lines" can be chosen; Esc copies nothing.
  SendMessageA(List(), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  probe::SetClipboardText("before");
  HoldKeys({VK_SHIFT, VK_LSHIFT});
  // -1 makes the helper close the menu with Esc after reading its commands.
  const auto commands = UseContextMenu([] { PostKey(WM_SYSKEYDOWN, VK_F10); }, -1);
  HoldKeys({});
  EXPECT_EQ(commands,
            (std::vector<probe::MenuCommand>{{"Copy line", false}, {"Copy all lines", true}}));
  EXPECT_EQ(probe::ClipboardText(), "before");
  // Leaves time for a second menu to appear, had the one key press opened two, before looking for
  // any.
  Sleep(200);
  Pump();
  EXPECT_EQ(probe::FindPopupMenu(GetCurrentProcessId()), nullptr) << "one menu per key press";
}

}  // namespace
