// The main window inside the test's own process: its fonts, its report sink, and the error path
// of a list that refuses a line, seen through a subclassed list box.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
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

void Pump() {
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

class RecordingSink : public ReportSink {
 public:
  void AddLine(const std::string& line) override { lines.push_back(line); }
  int MeasureWidth(const std::string&) override { return 0; }
  void SetHorizontalExtent(int) override {}
  std::vector<std::string> lines;
};

std::vector<std::string> ExpectedReport(const std::string& path) {
  RecordingSink sink;
  BuildFieldReport(path, sink);
  return sink.lines;
}

struct FontFacts {
  std::string face;
  TEXTMETRICA metrics{};
  int Width(const std::string& text) const { return width(text); }
  std::function<int(const std::string&)> width;
};

// What a window's font really draws with, measured on that window's own drawing surface.
FontFacts FactsOf(HWND window) {
  const HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
  FontFacts facts;
  framework::TWindowDC dc(window);
  framework::TSelectedObject selected(dc.Get(), font);
  char face[LF_FACESIZE] = {};
  GetTextFaceA(dc.Get(), sizeof(face), face);
  facts.face = face;
  GetTextMetricsA(dc.Get(), &facts.metrics);
  facts.width = [window, font](const std::string& text) {
    framework::TWindowDC measuring(window);
    framework::TSelectedObject measuringFont(measuring.Get(), font);
    SIZE size{};
    GetTextExtentPoint32A(measuring.Get(), text.data(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  return facts;
}

// Watches what the list box is asked to do, and refuses appends from a given one on.
struct ListWatch {
  static inline WNDPROC original = nullptr;
  static inline int appendsBeforeRefusal = -1;  // -1: never refuse
  static inline LRESULT refusal = LB_ERR;
  static inline std::vector<WPARAM> redraws;

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETREDRAW) redraws.push_back(wParam);
    if (message == LB_ADDSTRING && appendsBeforeRefusal >= 0 && appendsBeforeRefusal-- == 0) {
      appendsBeforeRefusal = 0;
      return refusal;
    }
    return CallWindowProcA(original, window, message, wParam, lParam);
  }
  static void Install(HWND list) {
    redraws.clear();
    appendsBeforeRefusal = -1;
    original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListWatch::Procedure)));
  }
  static void Remove(HWND list) {
    SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  }
};

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Application().Initialize();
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
    std::thread helper([&] {
      const DWORD self = GetCurrentProcessId();
      HWND dialog = probe::WaitForWindow([&] { return probe::FindOpenDialog(self); });
      if (dialog == nullptr) return;
      probe::ChooseFile(dialog, path);
      while (!clickDone) {
        if (HWND box = probe::FindMessageBox(self)) {
          boxes.push_back(probe::ReadMessageBox(box));
          probe::Dismiss(box, probe::Dismissal::OkButton);
          probe::WaitUntil([&] { return !IsWindow(box); });
        }
        Sleep(20);
      }
    });
    SendMessageA(Form1->Button1->Handle(), BM_CLICK, 0, 0);  // returns when the click was handled
    clickDone = true;
    helper.join();
    Pump();
    return boxes;
  }

  static std::string TestFile() {
    const std::string path = probe::WindowsPath(VX_WORK_DIR) + "\\inprocess.png";
    CreateDirectoryA(probe::WindowsPath(VX_WORK_DIR).c_str(), nullptr);
    probe::WriteFile(path, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\x02'));
    return path;
  }
};

TEST_F(MainWindowTest, TheListDrawsInAFixedPitchCourierNewOfElevenPixels) {
  const FontFacts list = FactsOf(List());
  EXPECT_EQ(list.face, "Courier New");
  EXPECT_EQ(list.metrics.tmHeight - list.metrics.tmInternalLeading, 11);
  // TMPF_FIXED_PITCH set means variable pitch.
  EXPECT_FALSE(list.metrics.tmPitchAndFamily & TMPF_FIXED_PITCH);
  EXPECT_EQ(list.Width("iiiiiiiiii"), list.Width("WWWWWWWWWW"));
  EXPECT_EQ(list.Width("::::::::::"), list.Width("MMMMMMMMMM"));
  EXPECT_EQ(list.Width("0123456789"), 70)
      << "Liberation Mono draws 7 pixels a character at this size";
}

TEST_F(MainWindowTest, TheWindowAndItsEditAndButtonUseMsSansSerifOfElevenPixels) {
  const FontFacts form = FactsOf(Form1->Handle());
  EXPECT_EQ(form.face, "MS Sans Serif");
  EXPECT_EQ(form.metrics.tmHeight - form.metrics.tmInternalLeading, 11);
  EXPECT_NE(form.Width("iiiiiiiiii"), form.Width("WWWWWWWWWW")) << "a proportional font";
  const auto fontOf = [](HWND window) { return SendMessageA(window, WM_GETFONT, 0, 0); };
  EXPECT_EQ(fontOf(Form1->Edit1->Handle()), fontOf(Form1->Handle()));
  EXPECT_EQ(fontOf(Form1->Button1->Handle()), fontOf(Form1->Handle()));
  EXPECT_NE(fontOf(List()), fontOf(Form1->Handle()));
}

TEST_F(MainWindowTest, TheWindowShowsTheProgramsIcon) {
  const HICON icon = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(Form1->Handle(), WM_GETICON, ICON_BIG, 0)), icon);
  EXPECT_NE(SendMessageA(Form1->Handle(), WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(MainWindowTest, TheSinkMeasuresInTheListsOwnFont) {
  const FontFacts list = FactsOf(List());
  const FontFacts form = FactsOf(Form1->Handle());
  TListBoxReportSink sink(*Form1->ListBox1);
  for (const std::string& text :
       {std::string(), std::string("Format"), std::string("-----General-----"),
        std::string("CompleteName") + std::string(29, ' ') + ": Z:\\a\\b.png",
        std::string("\t\xE9t\xE9 \xFF\x80|~")}) {
    EXPECT_EQ(sink.MeasureWidth(text), list.Width(text)) << text;
    EXPECT_EQ(sink.MeasureWidth(text), 7 * static_cast<int>(text.size())) << text;
  }
  // In a proportional font too, the canvas measures exactly as GDI does.
  const framework::TTextCanvas canvas(
      Form1->Handle(), reinterpret_cast<HFONT>(SendMessageA(Form1->Handle(), WM_GETFONT, 0, 0)));
  for (const std::string& text :
       {std::string("Wide and narrow: iiiWWW"), std::string("\xC9t\xE9 \xE0 la plage, 12:34"),
        std::string("-----General-----"), std::string(" \x7F\x80\x9F\xA0\xFF")}) {
    EXPECT_EQ(canvas.TextWidth(text), form.Width(text)) << text;
  }
  EXPECT_NE(sink.MeasureWidth("Format"), form.Width("Format"))
      << "not the window's proportional font";
}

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
  for (const bool failing : {false, true}) {
    ListWatch::Install(List());
    Pump();
    try {
      TListBoxReportSink sink(*Form1->ListBox1);
      EXPECT_EQ(ListWatch::redraws, std::vector<WPARAM>{FALSE});
      EXPECT_FALSE(IsWindowVisible(List())) << "scroll bar changes are not drawn during a report";
      sink.AddLine("a line");
      sink.SetHorizontalExtent(5000);
      if (failing) throw std::runtime_error("report failed");
    } catch (const std::runtime_error&) {
    }
    ListWatch::Remove(List());
    EXPECT_EQ(ListWatch::redraws, (std::vector<WPARAM>{FALSE, TRUE}))
        << (failing ? "after an error" : "normally");
    EXPECT_TRUE(GetUpdateRect(List(), nullptr, FALSE)) << "a repaint is due";
    EXPECT_TRUE(IsWindowVisible(List()));
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof bar;
    ASSERT_TRUE(GetScrollBarInfo(List(), OBJID_HSCROLL, &bar));
    EXPECT_EQ(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u)
        << "the horizontal scroll bar is up to date";
    Pump();
  }
}

TEST_F(MainWindowTest, AddLineRaisesWhenTheListRefuses) {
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
    SetUp();
    ListWatch::Install(List());
    ListWatch::refusal = refusal;
    ListWatch::appendsBeforeRefusal = 2;
    const auto boxes = ClickAndPick(path);
    ListWatch::Remove(List());

    ASSERT_EQ(boxes.size(), 1u);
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

}  // namespace
