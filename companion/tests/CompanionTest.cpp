// The companion program, run as a user runs it: its output, error messages and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#define getpid _getpid
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::vector<std::string> lines;  // standard output, line by line
  std::string errors;              // standard error
};

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // text-mode output on Windows
    lines.push_back(line);
  }
  return lines;
}

class Scratch {
 public:
  Scratch() {
    static int serial = 0;
    path_ = fs::temp_directory_path() /
            ("vx-companion-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
    fs::create_directories(path_);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

Outcome RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  Scratch scratch;
  const fs::path out = scratch.Path() / "out.txt";
  const fs::path err = scratch.Path() / "err.txt";
  std::string command = Quote(program);
  for (const std::string& argument : arguments) command += " " + Quote(argument);
  command += " > " + Quote(out.string()) + " 2> " + Quote(err.string());
  Outcome run;
#if defined(_WIN32)
  // cmd.exe drops the outer quotes of a command line that starts with one.
  run.status = std::system(Quote(command).c_str());
#else
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
  run.lines = Lines(ReadText(out));
  run.errors = ReadText(err);
  return run;
}

Outcome RunCompanion(const std::vector<std::string>& arguments) {
  return RunProgram(VX_COMPANION, arguments);
}

std::string Fixture(const std::string& relative) {
  return std::string(VX_FIXTURE_DIR) + "/" + relative;
}

// A report line as the viewer shows it: the name padded to 41 characters, ": ", the value.
std::string FieldLine(const std::string& name, const std::string& value) {
  return name + std::string(name.size() < 41 ? 41 - name.size() : 0, ' ') + ": " + value;
}

std::size_t CountOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// Index of the first line equal to `line` at or after `from`, or lines.size().
std::size_t Find(const std::vector<std::string>& lines, const std::string& line,
                 std::size_t from = 0) {
  const auto start = lines.begin() + static_cast<std::ptrdiff_t>(from);
  return static_cast<std::size_t>(std::find(start, lines.end(), line) - lines.begin());
}

TEST(Companion, PrintsTheReportOfEachFileOneAfterAnother) {
  const Outcome run =
      RunCompanion({Fixture("images/png-rgb8.png"), Fixture("images/jpeg-420.jpg")});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.front(), "-----General-----");
  EXPECT_EQ(CountOf(run.lines, "-----General-----"), 2u);
  EXPECT_EQ(CountOf(run.lines, "-----Image-----"), 2u);

  // The first report is the PNG's, the second the JPEG's, a blank line between them.
  const std::size_t second = Find(run.lines, "-----General-----", 1);
  ASSERT_LT(second, run.lines.size());
  EXPECT_EQ(run.lines[second - 1], "");
  const auto split = run.lines.begin() + static_cast<std::ptrdiff_t>(second);
  const std::vector<std::string> first(run.lines.begin(), split - 1);
  const std::vector<std::string> next(split, run.lines.end());
  EXPECT_EQ(first.size(), next.size()) << "both reports list the whole catalogue";
  // Format is a field of General and of Image.
  EXPECT_EQ(CountOf(first, FieldLine("Format", "PNG")), 2u);
  EXPECT_EQ(CountOf(first, FieldLine("FileName", "png-rgb8")), 1u);
  EXPECT_EQ(CountOf(first, FieldLine("FileExtension", "png")), 1u);
  EXPECT_EQ(CountOf(first, FieldLine("ColorType", "RGB")), 1u);
  EXPECT_EQ(CountOf(next, FieldLine("Format", "JPEG")), 2u);
  EXPECT_EQ(CountOf(next, FieldLine("ChromaSubsampling", "4:2:0")), 1u);
  // Width is a field of Video and of Image: only the Image section has a value for a picture.
  EXPECT_EQ(CountOf(first, FieldLine("Width", "67")), 1u);
  EXPECT_EQ(CountOf(first, FieldLine("Width", "")), 1u);
  const std::size_t image = Find(first, "-----Image-----");
  EXPECT_LT(Find(first, FieldLine("Width", "67")), first.size());
  EXPECT_GT(Find(first, FieldLine("Width", "67")), image);
}

TEST(Companion, ReportsTheOtherFilesWhenOneCannotBeRead) {
  Scratch scratch;
  const std::string missing = (scratch.Path() / "no-such-file.png").string();
  const std::string folder = scratch.Path().string();
  const Outcome run = RunCompanion(
      {Fixture("images/gif-still.gif"), missing, folder, Fixture("images/bmp-rgb24.bmp")});
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(CountOf(run.lines, "-----General-----"), 2u);
  EXPECT_EQ(CountOf(run.lines, FieldLine("FileName", "gif-still")), 1u);
  EXPECT_EQ(CountOf(run.lines, FieldLine("FileName", "bmp-rgb24")), 1u);
  EXPECT_NE(run.errors.find("cannot read " + missing), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("cannot read " + folder + ":"), std::string::npos) << run.errors;
}

TEST(Companion, FailsClearlyWithoutTheLibrary) {
  Scratch scratch;
  const fs::path alone = scratch.Path() / fs::path(VX_COMPANION).filename();
  fs::copy_file(VX_COMPANION, alone);
  const Outcome run = RunProgram(alone.string(), {Fixture("images/png-rgb8.png")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.lines.empty());
  EXPECT_NE(run.errors.find("cannot load the analysis library"), std::string::npos) << run.errors;
}

TEST(Companion, SaysHowToUseIt) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    bool onStandardOutput;
  } cases[] = {
      {{"--help"}, 0, true}, {{"-h"}, 0, true}, {{}, 2, false},  // no file: the usage, as an error
  };
  for (const auto& c : cases) {
    const Outcome run = RunCompanion(c.arguments);
    EXPECT_EQ(run.status, c.status);
    std::string out;
    for (const std::string& line : run.lines) out += line + "\n";
    const std::string& usage = c.onStandardOutput ? out : run.errors;
    EXPECT_EQ(usage.rfind("Usage: vantrelix-fields FILE...", 0), 0u) << usage;
  }
}

}  // namespace
