// The console companion: prints, for each file named on the command line, the report the viewer's
// window shows, through the same binding and field report, one report after another.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "FieldReport.h"
#include "VantrelixDll.h"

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

// Writes each report line to standard output; the width of a line is its length in bytes.
class StdoutSink final : public ReportSink {
 public:
  void AddLine(const std::string& line) override {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
  int MeasureWidth(const std::string& text) override { return static_cast<int>(text.size()); }
  void SetHorizontalExtent(int) override {}
};

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "Usage: %s FILE...\n"
               "Prints, for each FILE, every field the analysis library (%s, beside this\n"
               "program) reports, section by section, as the viewer's window lists them. The\n"
               "reports follow one another, separated by a blank line.\n"
               "Exit status: 0 when every file was reported, 1 when the library could not be\n"
               "loaded or a file could not be read (the other files are still reported), 2 for\n"
               "a wrong command line.\n"
               "  -h, --help   show this help\n",
               kProgramName, kLibraryName);
}

// Empty when the file can be read; else why not. Checked before the report, so that a file that
// cannot be read gets the system's reason and no report (the report would only say that the
// library could not open it, after every line). A folder opens on some systems but cannot be read.
std::string WhyUnreadable(const std::string& path) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return errno != 0 ? std::strerror(errno) : "it cannot be opened";
  // Unbuffered: one byte tells, and a buffered read would take a block of the file for nothing.
  std::setvbuf(file, nullptr, _IONBF, 0);
  errno = 0;
  const bool failed = std::fgetc(file) == EOF && std::ferror(file);
  const int error = errno;
  std::fclose(file);
  if (failed) return error != 0 ? std::strerror(error) : "it cannot be read";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-h" || argument == "--help") {
      PrintUsage(stdout);
      return kExitOk;
    }
    files.emplace_back(argument);
  }
  if (files.empty()) {
    PrintUsage(stderr);
    return kExitUsage;
  }

  if (!LoadAnalysisLibrary(kLibraryName)) {
    std::fprintf(stderr,
                 "%s: cannot load the analysis library %s (it must be beside this program)\n",
                 kProgramName, kLibraryName);
    return kExitFailure;
  }

  int status = kExitOk;
  bool first = true;
  StdoutSink sink;
  for (const std::string& file : files) {
    const std::string why = WhyUnreadable(file);
    if (!why.empty()) {
      std::fflush(stdout);
      std::fprintf(stderr, "%s: cannot read %s: %s\n", kProgramName, file.c_str(), why.c_str());
      status = kExitFailure;
      continue;
    }
    if (!first) std::fputc('\n', stdout);
    first = false;
    try {
      BuildFieldReport(file, sink);
    } catch (const std::exception& error) {
      std::fflush(stdout);
      std::fprintf(stderr, "%s: %s: %s\n", kProgramName, file.c_str(), error.what());
      status = kExitFailure;
    }
  }
  std::fflush(stdout);
  return status;
}
