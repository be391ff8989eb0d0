// The console companion: reports the files named on the command line, and the files of the
// folders named, through the analysis library: the window's report by default, every stream, JSON
// or CSV on request, several files at once, the output in the order of the walk.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CommandLine.h"
#include "EightBitText.h"
#include "FileReport.h"
#include "OrderedWork.h"
#include "Progress.h"
#include "VantrelixDll.h"
#include "Walk.h"

#if defined(_WIN32)
#include <windows.h>
// After windows.h, which it builds on.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
constexpr const char* kLibraryName = "Vantrelix.dll";
#else
constexpr const char* kLibraryName = "libVantrelix.so";
#endif
constexpr const char* kProgramName = "vantrelix-fields";

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // a file or the library could not be used
constexpr int kExitUsage = 2;

// Results waiting to be written, per worker: enough to keep every worker busy while one slow
// file holds up the output, and a few hundred kilobytes of reports at most.
constexpr std::size_t kResultsPerWorker = 4;
// How often the progress line gets a chance to be redrawn while a slow file is awaited.
constexpr std::chrono::milliseconds kIdleTick{100};

void PrintUsage(std::FILE* to) {
  std::fprintf(
      to,
      "Usage: %s [OPTION]... FILE|FOLDER...\n"
      "Reports each FILE, and the files in each FOLDER (sorted by name), through the analysis\n"
      "library (%s, beside this program).\n"
      "\n"
      "  -r, --recursive        walk the folders within folders too\n"
      "      --output=FORM      text: the viewer's report, every catalogue field of the first\n"
      "                           stream of each kind (the default)\n"
      "                         all: every stream (\"Audio #2\"...), the fields that have a value\n"
      "                         json: one JSON array, an object per file (see the README)\n"
      "                         csv: a header row, then one row per file (RFC 4180)\n"
      "      --fields=LIST      the CSV columns, or the fields kept by all and json: a comma-\n"
      "                           separated list of Section:Field; a CSV cell holds the values\n"
      "                           of every stream of the kind, separated by \" / \"\n"
      "  -j, --jobs=N           analyse N files at once (default: one per processor)\n"
      "      --progress         show progress on standard error, whatever it is\n"
      "      --no-progress      never show progress (by default it is shown when standard\n"
      "                           error is a terminal and the batch takes more than a second)\n"
      "  -h, --help             show this help\n"
      "\n"
      "Examples:\n"
      "  %s film.mkv\n"
      "  %s -r --output=json ~/Videos > videos.json\n"
      "  %s -r --output=csv --fields=General:Format,Video:Width,Audio:Language Photos\n"
      "\n"
      "Files that cannot be read, that no format is recognised in, and folders that cannot be\n"
      "walked are named on standard error; the others are still reported.\n"
      "Exit status: 0 when every file was reported, 1 when some were not (or the library could\n"
      "not be loaded), 2 for a wrong command line.\n",
      kProgramName, kLibraryName, kProgramName, kProgramName, kProgramName);
}

bool StandardErrorIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

unsigned DefaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

#if defined(_WIN32)
// The arguments in UTF-8, from the wide command line: no code page loses a character of them.
std::vector<std::string> Arguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i)
    arguments.push_back(EightBitFromWide(wide[i], EightBitEncoding::Utf8));
  LocalFree(wide);
  return arguments;
}

// The output is UTF-8 bytes, unchanged: no CRLF translation, and a console shows it as UTF-8.
class ConsoleSetup {
 public:
  ConsoleSetup() : outputCodePage_(GetConsoleOutputCP()) {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (outputCodePage_ != 0) SetConsoleOutputCP(CP_UTF8);
  }
  ~ConsoleSetup() {
    if (outputCodePage_ != 0) SetConsoleOutputCP(outputCodePage_);
  }
  ConsoleSetup(const ConsoleSetup&) = delete;
  ConsoleSetup& operator=(const ConsoleSetup&) = delete;

 private:
  UINT outputCodePage_;
};
#else
std::vector<std::string> Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }
struct ConsoleSetup {};
#endif

// Writes the results in order, between the form's opening and closing, and keeps count.
class Output {
 public:
  Output(OutputForm form, Progress& progress) : form_(form), progress_(progress) {}

  void Begin(const FileReporter& reporter) {
    if (form_ == OutputForm::Json) Write("[");
    if (form_ == OutputForm::Csv) Write(reporter.CsvHeader());
  }

  void Take(const FileOutcome& outcome) {
    ++done_;
    if (!outcome.output.empty()) {
      if (form_ == OutputForm::Json) {
        Write(written_ == 0 ? "\n" : ",\n");
      } else if (form_ != OutputForm::Csv && written_ > 0) {
        Write("\n");  // a blank line between reports
      }
      Write(outcome.output);
      ++written_;
    }
    if (!outcome.error.empty()) Problem(outcome.error);
  }

  void End() {
    if (form_ == OutputForm::Json) Write(written_ == 0 ? "]\n" : "\n]\n");
    std::fflush(stdout);
  }

  void Problem(const std::string& message) {
    progress_.Clear();
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", kProgramName, message.c_str());
    std::fflush(stderr);
    failed_ = true;
  }

  std::size_t Done() const { return done_; }
  bool Failed() const { return failed_; }

 private:
  void Write(const std::string& text) {
    progress_.Clear();
    std::fwrite(text.data(), 1, text.size(), stdout);
  }

  OutputForm form_;
  Progress& progress_;
  std::size_t done_ = 0;
  std::size_t written_ = 0;
  bool failed_ = false;
};

// Counts the files of the walk ahead of the work, for the progress line's total.
class Counter {
 public:
  Counter(const CommandLine& line)
      : thread_([this, paths = line.paths, recursive = line.recursive] {
          Walk walk(paths, recursive, nullptr);
          while (!stop_ && walk.Next()) ++found_;
          complete_ = !stop_;
        }) {}
  ~Counter() {
    stop_ = true;
    thread_.join();
  }
  Counter(const Counter&) = delete;
  Counter& operator=(const Counter&) = delete;

  std::size_t Found() const { return found_; }
  bool Complete() const { return complete_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> complete_{false};
  std::atomic<std::size_t> found_{0};
  std::thread thread_;
};

int Run(const CommandLine& line) {
  if (!LoadAnalysisLibrary(kLibraryName)) {
    std::fprintf(stderr,
                 "%s: cannot load the analysis library %s (it must be beside this program)\n",
                 kProgramName, kLibraryName);
    return kExitFailure;
  }
  std::vector<ChosenField> fields;
  std::string error;
  const std::vector<std::string> items =
      line.fields.empty() && line.output == OutputForm::Csv ? DefaultCsvFields() : line.fields;
  if (!ResolveFields(items, fields, error)) {
    std::fprintf(stderr, "%s: --fields: %s\n", kProgramName, error.c_str());
    return kExitUsage;
  }
  const FileReporter reporter(line.output, std::move(fields));

  const bool showProgress = line.progress == ProgressMode::On ||
                            (line.progress == ProgressMode::Auto && StandardErrorIsTerminal());
  Progress progress(showProgress, line.progress == ProgressMode::On);
  std::optional<Counter> counter;
  if (showProgress) counter.emplace(line);

  Output output(line.output, progress);
  Walk walk(line.paths, line.recursive, [&](const std::string& path, const std::string& why) {
    output.Problem(path + ": " + why);
  });
  const unsigned jobs = line.jobs != 0 ? line.jobs : DefaultJobs();

  output.Begin(reporter);
  OrderedWork<std::string, FileOutcome>::Steps steps;
  steps.next = [&] { return walk.Next(); };
  steps.work = [&](const std::string& path) { return reporter.Report(path); };
  steps.take = [&](FileOutcome& outcome) { output.Take(outcome); };
  steps.idle = [&] {
    if (counter) progress.Update(output.Done(), counter->Found(), counter->Complete());
  };
  OrderedWork<std::string, FileOutcome>::Run(steps, jobs, jobs * kResultsPerWorker, kIdleTick);
  progress.Clear();
  output.End();
  return output.Failed() ? kExitFailure : kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  [[maybe_unused]] const ConsoleSetup console;
  const ParsedCommandLine parsed = ParseCommandLine(Arguments(argc, argv));
  if (parsed.line.help) {
    PrintUsage(stdout);
    return kExitOk;
  }
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, parsed.error.c_str());
    PrintUsage(stderr);
    return kExitUsage;
  }
  try {
    return Run(parsed.line);
  } catch (const std::exception& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", kProgramName, failure.what());
    return kExitFailure;
  }
}
