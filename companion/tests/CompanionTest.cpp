// The companion program, run as a user runs it: its output, error messages and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#define getpid _getpid
#else
#include <fcntl.h>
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

// A path given by the build in UTF-8, as a path of the system's own (wide names on Windows).
fs::path Utf8Path(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end())).make_preferred();
}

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

#if defined(_WIN32)
std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          static_cast<int>(wide.size()))));
  return wide;
}

// One argument of a command line as the C runtime splits it again: quoted, and the backslashes
// before a quotation mark doubled.
std::wstring QuotedArgument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// A file the child writes to as its standard output or error.
HANDLE InheritableOutput(const fs::path& path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts the program directly under its wide name, no shell between, so its folder may hold any
// character; -1 when it cannot be started.
int Run(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& folder,
        const fs::path& out, const fs::path& err) {
  std::wstring commandLine = QuotedArgument(program.wstring());
  for (const std::string& argument : arguments)
    commandLine += L" " + QuotedArgument(Wide(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = InheritableOutput(out);
  startup.hStdError = InheritableOutput(err);
  PROCESS_INFORMATION process{};
  const bool started = startup.hStdOutput != INVALID_HANDLE_VALUE &&
                       startup.hStdError != INVALID_HANDLE_VALUE &&
                       CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      0, nullptr, folder.c_str(), &startup, &process);
  if (startup.hStdOutput != INVALID_HANDLE_VALUE) CloseHandle(startup.hStdOutput);
  if (startup.hStdError != INVALID_HANDLE_VALUE) CloseHandle(startup.hStdError);
  if (!started) return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
#else
// Starts the program directly, no shell between, so its folder may hold any character; -1 when it
// cannot be started.
int Run(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& folder,
        const fs::path& out, const fs::path& err) {
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int output = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int error = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (output < 0 || error < 0 || dup2(output, 1) < 0 || dup2(error, 2) < 0 ||
        chdir(folder.c_str()) != 0)
      _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int raw = 0;
  if (child < 0 || waitpid(child, &raw, 0) != child) return -1;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
#endif

// Runs the program in the fixtures folder, so that the tests name the fixtures relative to it:
// plain ASCII names, which reach the program whatever the checkout's path holds.
Outcome RunProgram(const fs::path& program, const std::vector<std::string>& arguments) {
  Scratch scratch;
  const fs::path out = scratch.Path() / "out.txt";
  const fs::path err = scratch.Path() / "err.txt";
  Outcome run;
  run.status = Run(program, arguments, Utf8Path(VX_FIXTURE_DIR), out, err);
  run.lines = Lines(ReadText(out));
  run.errors = ReadText(err);
  return run;
}

Outcome RunCompanion(const std::vector<std::string>& arguments) {
  return RunProgram(Utf8Path(VX_COMPANION), arguments);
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
  const Outcome run = RunCompanion({"images/png-rgb8.png", "images/jpeg-420.jpg"});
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
  const Outcome run =
      RunCompanion({"images/gif-still.gif", missing, folder, "images/bmp-rgb24.bmp"});
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(CountOf(run.lines, "-----General-----"), 2u);
  EXPECT_EQ(CountOf(run.lines, FieldLine("FileName", "gif-still")), 1u);
  EXPECT_EQ(CountOf(run.lines, FieldLine("FileName", "bmp-rgb24")), 1u);
  EXPECT_NE(run.errors.find("cannot read " + missing), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("cannot read " + folder + ":"), std::string::npos) << run.errors;
}

TEST(Companion, FailsClearlyWithoutTheLibrary) {
  Scratch scratch;
  const fs::path alone = scratch.Path() / Utf8Path(VX_COMPANION).filename();
  fs::copy_file(Utf8Path(VX_COMPANION), alone);
  const Outcome run = RunProgram(alone, {"images/png-rgb8.png"});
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
