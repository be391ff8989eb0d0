// How long a 10,000-line report takes to appear in the main window, through the window's sink,
// against a bare loop of the list box's add-string message over the same lines with redrawing
// suspended. Prints the figures; run it with tests/window/run-benchmark.sh.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Application.h"
#include "FieldReport.h"
#include "ListBoxReportSink.h"
#include "Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;
// Each measurement runs this many rounds and the median is printed; with an odd count Median picks
// one true middle value.
constexpr int kRounds = 7;

// Drains every message queued for this thread, so pending paints and the window's own work finish
// before a timing starts or after it ends.
void Pump() {
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Keeps the lines and does nothing else, with zero widths and the extent ignored; used once to
// record the report's lines, and again to time the report with no list involved.
class RecordingSink : public ReportSink {
 public:
  void AddLine(const std::string& line) override { lines.push_back(line); }
  int MeasureWidth(const std::string&) override { return 0; }
  void SetHorizontalExtent(int) override {}
  std::vector<std::string> lines;
};

// Empties the list, zeroes its scroll range, repaints and pumps, so each timed run that fills the
// list starts from an empty, painted list with nothing queued.
void ClearList(HWND list) {
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  SendMessageA(list, LB_SETHORIZONTALEXTENT, 0, 0);
  UpdateWindow(list);
  Pump();
}

// Milliseconds until the lines are in the list and the list has been repainted.
double ThroughTheSink(const std::string& path, HWND list) {
  // The sink lives in its own block: destroying it ends the redraw suspension, so the UpdateWindow
  // that follows puts the single repaint inside the time.
  const auto start = Clock::now();
  {
    TListBoxReportSink sink(*Form1->ListBox1);
    BuildFieldReport(path, sink);
  }
  UpdateWindow(list);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// With suspendRedraw, redrawing stays off while the lines go in; after it is turned back on,
// InvalidateRect marks the whole list so UpdateWindow paints it once. Without it, the list may
// repaint as lines arrive.
double BareLoop(const std::vector<std::string>& lines, HWND list, bool suspendRedraw) {
  const auto start = Clock::now();
  if (suspendRedraw) SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  for (const auto& line : lines)
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  if (suspendRedraw) {
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
  }
  UpdateWindow(list);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The sink fed with the recorded lines, as the report feeds it, without the report's own work.
double SinkAlone(const std::vector<std::string>& lines, HWND list) {
  const auto start = Clock::now();
  {
    // Same order of calls as the report makes: measure and append each line, then set the extent
    // once to the widest width.
    TListBoxReportSink sink(*Form1->ListBox1);
    int widest = 0;
    for (const auto& line : lines) {
      widest = std::max(widest, sink.MeasureWidth(line));
      sink.AddLine(line);
    }
    sink.SetHorizontalExtent(widest);
  }
  UpdateWindow(list);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double ReportAlone(const std::string& path) {
  const auto start = Clock::now();
  RecordingSink sink;
  BuildFieldReport(path, sink);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Returns -1.0 instead of a time when no line measured wider than zero, so a run that measured
// nothing shows in the figures.
double MeasuringAlone(const std::vector<std::string>& lines) {
  const auto start = Clock::now();
  const framework::TTextCanvas canvas = Form1->ListBox1->Canvas();
  int widest = 0;
  for (const auto& line : lines) widest = std::max(widest, canvas.TextWidth(line));
  const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return widest > 0 ? elapsed : -1.0;
}

// Takes its own copy to sort; with kRounds values of 7 it returns index 3, the fourth smallest.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  framework::Application().Initialize();
  framework::Application().CreateForm(Form1);
  if (Form1 == nullptr) return 1;
  Form1->Show();
  // Pumping lets FormShow run; it closes the window when the library fails to load, so an
  // invisible window afterwards means that failure.
  Pump();
  if (!IsWindowVisible(Form1->Handle())) {
    std::printf("The benchmark's library is not beside the benchmark.\n");
    return 1;
  }
  const HWND list = Form1->ListBox1->Handle();
  const std::string path = "Z:\\tmp\\benchmark.bin";

  // One untimed report gives the expected lines, used for the count check and as input for the
  // runs that skip the report.
  RecordingSink recorded;
  BuildFieldReport(path, recorded);
  const auto& lines = recorded.lines;

  std::vector<double> sink;
  std::vector<double> bare;
  std::vector<double> report;
  std::vector<double> measuring;
  std::vector<double> sinkAlone;
  for (int round = 0; round < kRounds; ++round) {
    // Every run that fills the list is preceded by ClearList; ReportAlone and MeasuringAlone leave
    // the list's contents alone and need no clearing.
    ClearList(list);
    sink.push_back(ThroughTheSink(path, list));
    // The sink run must leave exactly as many lines as were recorded, else the benchmark stops
    // with an error.
    if (SendMessageA(list, LB_GETCOUNT, 0, 0) != static_cast<LRESULT>(lines.size())) {
      std::printf("The report did not reach the list whole.\n");
      return 1;
    }
    ClearList(list);
    bare.push_back(BareLoop(lines, list, true));
    report.push_back(ReportAlone(path));
    ClearList(list);
    sinkAlone.push_back(SinkAlone(lines, list));
    measuring.push_back(MeasuringAlone(lines));
  }
  // A short run with drawing left on shows what the suspension saves.
  const std::vector<std::string> few(lines.begin(),
                                     lines.begin() + std::min<size_t>(200, lines.size()));
  // The unsuspended run uses at most the first 200 lines, so its cost stays small; it is printed
  // per line for comparison.
  ClearList(list);
  const double redrawing = BareLoop(few, list, false);

  const double sinkMs = Median(sink);
  const double bareMs = Median(bare);
  std::printf(
      "Report of %zu lines into the main window (median of %d rounds, under this machine's "
      "Wine):\n",
      lines.size(), kRounds);
  // Per line is 1000 × ms / lines, e.g. 500 ms over 10,000 lines gives 50 us a line.
  std::printf(
      "  through the window's sink (report, measuring, extent, one repaint): %8.1f ms  (%.2f us a "
      "line)\n",
      sinkMs, 1000.0 * sinkMs / lines.size());
  std::printf(
      "  bare LB_ADDSTRING loop, redrawing suspended:                        %8.1f ms  (%.2f us a "
      "line)\n",
      bareMs, 1000.0 * bareMs / lines.size());
  std::printf("  the sink fed the same lines without the report:                    %8.1f ms\n",
              Median(sinkAlone));
  std::printf("  of which the report alone into a recording sink:                   %8.1f ms\n",
              Median(report));
  std::printf("  of which measuring the lines in the list's font:                    %8.1f ms\n",
              Median(measuring));
  // A ratio of 1.20 from 600 ms against 500 ms would be under the 1.30 target.
  std::printf("  ratio sink / bare loop: %.2f (target under 1.30); whole report %s a second\n",
              sinkMs / bareMs, sinkMs < 1000.0 ? "within" : "OVER");
  std::printf("  for comparison, %zu lines with redrawing left on: %.1f ms (%.0f us a line)\n",
              few.size(), redrawing, 1000.0 * redrawing / few.size());
  Form1->Close();
  Pump();
  return 0;
}
