// The companion program, run as a user runs it: its output, error messages and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
// Lets Scratch use the POSIX name for the process id on Windows as well.
#define getpid _getpid
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// status is the child's exit code, or -1 when the child could not be started or, on POSIX, did not
// exit normally.
struct Outcome {
  int status = -1;
  std::vector<std::string> lines;  // standard output, line by line
  std::string errors;              // standard error
};

// A path given by the build in UTF-8, as a path of the system's own (wide names on Windows).
fs::path Utf8Path(std::string_view utf8) {
  // make_preferred turns the forward slashes of the build's paths into the system's separators.
  return fs::path(std::u8string(utf8.begin(), utf8.end())).make_preferred();
}

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // getline drops each '\n', keeps a final line that has none, and adds no empty line after a
  // trailing newline.
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // text-mode output on Windows
    lines.push_back(line);
  }
  return lines;
}

class Scratch {
 public:
  // The process id keeps the folders of concurrent test processes apart, and the function-local
  // counter numbers the folders within one process.
  Scratch() {
    static int serial = 0;
    path_ = fs::temp_directory_path() /
            ("vx-companion-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
    fs::create_directories(path_);
  }
  // Errors from removal are ignored, so a folder that cannot be deleted never fails a test from
  // the destructor.
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

#if defined(_WIN32)
// The buffer starts at the byte count, which is never fewer than the UTF-16 units those bytes
// make, and is then shrunk to the count the conversion returns.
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
    // Backslashes are counted instead of copied, since only the character after them decides
    // whether they must be doubled.
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quote, n backslashes become 2n+1, and the quote is escaped too: a, one backslash, a
    // quote and b become a, three backslashes, a quote and b.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// A file the child writes to as its standard output or error.
HANDLE InheritableOutput(const fs::path& path) {
  // The handle is inheritable so that the child, started with inheritance on, receives it;
  // CREATE_ALWAYS truncates the file left by any earlier run.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts the program directly under its wide name, no shell between, so its folder may hold any
// character; -1 when it cannot be started.
int Run(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& folder,
        const fs::path& out, const fs::path& err) {
  // The program's own name leads the command line, since the child's C runtime takes the first
  // word as argv[0].
  std::wstring commandLine = QuotedArgument(program.wstring());
  for (const std::string& argument : arguments)
    commandLine += L" " + QuotedArgument(Wide(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  // With STARTF_USESTDHANDLES the child takes all three handles from here, so standard input is
  // passed through from the test process.
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = InheritableOutput(out);
  startup.hStdError = InheritableOutput(err);
  PROCESS_INFORMATION process{};
  // The && chain short-circuits, so the process is not started when either output file could not
  // be opened.
  const bool started = startup.hStdOutput != INVALID_HANDLE_VALUE &&
                       startup.hStdError != INVALID_HANDLE_VALUE &&
                       CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      0, nullptr, folder.c_str(), &startup, &process);
  // The parent's copies are closed whether or not the child started; the child keeps its own
  // inherited handles.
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
  // The words are copied so that argv can point at writable buffers that outlive execv, and argv
  // ends with the null pointer execv needs; execv does no PATH search, so the program's path must
  // be complete.
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // The child opens both files, puts them on descriptors 1 and 2, then enters the folder. _exit
    // skips the parent's atexit handlers and buffered output, and a child that fails here or at
    // exec exits 127, which Run returns as a status, not as -1.
    const int output = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int error = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (output < 0 || error < 0 || dup2(output, 1) < 0 || dup2(error, 2) < 0 ||
        chdir(folder.c_str()) != 0)
      _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int raw = 0;
  // Returns -1 when fork fails, when the wait fails, or when the child ended by a signal.
  if (child < 0 || waitpid(child, &raw, 0) != child) return -1;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
#endif

// Runs the program in the fixtures folder, so that the tests name the fixtures relative to it:
// plain ASCII names, which reach the program whatever the checkout's path holds.
Outcome RunProgram(const fs::path& program, const std::vector<std::string>& arguments) {
  // The scratch folder and both files are removed on return, after both files have been read.
  Scratch scratch;
  const fs::path out = scratch.Path() / "out.txt";
  const fs::path err = scratch.Path() / "err.txt";
  Outcome run;
  run.status = Run(program, arguments, Utf8Path(VX_FIXTURE_DIR), out, err);
  run.lines = Lines(ReadText(out));
  run.errors = ReadText(err);
  return run;
}

// VX_COMPANION and VX_FIXTURE_DIR are UTF-8 path texts given by the build.
Outcome RunCompanion(const std::vector<std::string>& arguments) {
  return RunProgram(Utf8Path(VX_COMPANION), arguments);
}

// Joins the fixture folder and the name with '/', in UTF-8, as the text handed to the program.
std::string Fixture(const std::string& relative) {
  return std::string(VX_FIXTURE_DIR) + "/" + relative;
}

// A report line as the viewer shows it: the name padded to 41 characters, ": ", the value.
std::string FieldLine(const std::string& name, const std::string& value) {
  // A 6-character name gets 35 spaces, and a name of 41 or more gets none; size() counts bytes, so
  // the padding is exact for ASCII names only.
  return name + std::string(name.size() < 41 ? 41 - name.size() : 0, ' ') + ": " + value;
}

std::size_t CountOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// Index of the first line equal to `line` at or after `from`, or lines.size().
std::size_t Find(const std::vector<std::string>& lines, const std::string& line,
                 std::size_t from = 0) {
  // `from` must be at most lines.size(); the result counts from the start of the vector, not from
  // `from`.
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
  // `first` stops at second - 1, so the blank separator line belongs to neither report.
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
  // The Width line with no value is the Video section's, which a picture leaves empty.
  EXPECT_EQ(CountOf(first, FieldLine("Width", "")), 1u);
  const std::size_t image = Find(first, "-----Image-----");
  EXPECT_LT(Find(first, FieldLine("Width", "67")), first.size());
  EXPECT_GT(Find(first, FieldLine("Width", "67")), image);
}

// Exit status 1 is expected because some files are not reported, while the readable ones still
// are.
TEST(Companion, ReportsTheOtherFilesWhenOneCannotBeRead) {
  Scratch scratch;
  const std::string missing = (scratch.Path() / "no-such-file.png").string();
  const std::string folder = scratch.Path().string();
  const std::string unknown = (scratch.Path() / "notes.txt").string();
  // The temporary stream writes the text and closes at the end of the statement, before the
  // program runs.
  std::ofstream(unknown) << "no format takes this";
  const Outcome run = RunCompanion(
      {Fixture("images/gif-still.gif"), missing, unknown, Fixture("images/bmp-rgb24.bmp")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(CountOf(run.lines, "-----General-----"), 2u);
  EXPECT_EQ(CountOf(run.lines, FieldLine("FileName", "gif-still")), 1u);
  EXPECT_EQ(CountOf(run.lines, FieldLine("FileName", "bmp-rgb24")), 1u);
  EXPECT_NE(run.errors.find("cannot read " + missing), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find(unknown + ": no format recognised"), std::string::npos) << run.errors;
}

TEST(Companion, FailsClearlyWithoutTheLibrary) {
  Scratch scratch;
  // A copy of the program alone in a scratch folder cannot find the library beside it, so it must
  // fail with status 1 and print nothing on standard output.
  const fs::path alone = scratch.Path() / Utf8Path(VX_COMPANION).filename();
  fs::copy_file(Utf8Path(VX_COMPANION), alone);
  const Outcome run = RunProgram(alone, {Fixture("images/png-rgb8.png")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.lines.empty());
  EXPECT_NE(run.errors.find("cannot load the analysis library"), std::string::npos) << run.errors;
}

TEST(Companion, SaysHowToUseIt) {
  // Each case gives the arguments, the expected status and the stream that must hold the usage
  // text.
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
    // The lines are joined again because the usage spans several of them.
    for (const std::string& line : run.lines) out += line + "\n";
    const std::string& usage = c.onStandardOutput ? out : run.errors;
    EXPECT_NE(usage.find("Usage: vantrelix-fields [OPTION]... FILE|FOLDER..."), std::string::npos)
        << usage;
  }
  // Every option is listed, with an example; a wrong option or value is a usage error.
  const Outcome help = RunCompanion({"--help"});
  std::string text;
  for (const std::string& line : help.lines) text += line + "\n";
  for (const char* option : {"--recursive", "--output=FORM", "--fields=LIST", "--jobs=N",
                             "--progress", "--no-progress", "--help", "Examples:"})
    EXPECT_NE(text.find(option), std::string::npos) << option;
  // Each wrong command must end with status 2, print nothing on standard output, and put the
  // program's prefixed message on standard error. The last case shows that --fields with the
  // default output form is refused as well.
  for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
           {"--output=xml", Fixture("images/png-rgb8.png")},
           {"-j", "0", Fixture("images/png-rgb8.png")},
           {"--frobnicate", Fixture("images/png-rgb8.png")},
           {"--fields=Video:NoSuchField", "--output=csv", Fixture("images/png-rgb8.png")},
           {"--fields=General:Format", Fixture("images/png-rgb8.png")}}) {
    const Outcome run = RunCompanion(wrong);
    EXPECT_EQ(run.status, 2) << wrong[0];
    EXPECT_TRUE(run.lines.empty()) << wrong[0];
    EXPECT_NE(run.errors.find("vantrelix-fields: "), std::string::npos) << run.errors;
  }
}

// A folder of fixtures with several streams of a kind, some named in Greek and Japanese, and
// (natively) what a walk must step over: a link back up, a dangling link, a named pipe.
class Collection : public testing::Test {
 protected:
  // a-first.jpg sorts before the folders films and Ελληνικά, and "two-audio, subtitles.mkv" puts a
  // comma in a CSV field.
  void SetUp() override {
    root_ = scratch_.Path() / "collection";
    Copy("matroska/mpeg4-mp3-ac3-pcm.mkv", "films/three-audio.mkv");
    Copy("matroska/h264-aac-opus-srt.mkv", "films/two-audio, subtitles.mkv");
    Copy("mpegts/two-programs.ts", "films/broadcast/two-programs.ts");
    Copy("isomedia/audio-codecs.mp4", "films/broadcast/five-audio.mp4");
    Copy("images/png-rgb8.png", u8"Ελληνικά/日本語 写真.png");
    Copy("images/jpeg-420.jpg", "a-first.jpg");
    std::ofstream(root_ / "notes.txt") << "no format takes this";
#if !defined(_WIN32)
    // From films, loop resolves to the collection folder itself, which is still on the walk's
    // stack while films is walked.
    fs::create_directory_symlink("..", root_ / "films" / "loop");
    fs::create_symlink("nowhere", root_ / "films" / "dangling.mkv");
    ASSERT_EQ(mkfifo((root_ / "films" / "pipe").c_str(), 0600), 0);
#endif
  }

  // The name is taken as UTF-8 so that the Greek and Japanese names become native paths on every
  // system.
  void Copy(const std::string& fixture, const std::u8string& relative) {
    const fs::path to = root_ / fs::path(relative);
    fs::create_directories(to.parent_path());
    fs::copy_file(Fixture(fixture), to);
  }
  void Copy(const std::string& fixture, const char* relative) {
    // The narrow literal's bytes are reinterpreted as UTF-8 code units, so ASCII and u8 names
    // share one overload.
    Copy(fixture, std::u8string(reinterpret_cast<const char8_t*>(relative)));
  }

  // The path as the companion prints it: UTF-8, the system's separators.
  std::string Printed(const std::u8string& relative) const {
    // The relative name is given the system's separators before it is joined, as the program
    // prints its paths.
    const std::u8string text = (root_ / fs::path(relative).make_preferred()).u8string();
    return std::string(text.begin(), text.end());
  }
  std::string Printed(const char* relative) const {
    return Printed(std::u8string(reinterpret_cast<const char8_t*>(relative)));
  }
  // No separator at its end: a backslash before the closing quote would escape it on Windows.
  std::string Root() const {
    const std::u8string text = root_.u8string();
    return std::string(text.begin(), text.end());
  }

  // scratch_ is constructed first and destroyed last, after the test has finished with root_,
  // which SetUp sets.
  Scratch scratch_;
  fs::path root_;
};

// The CSV's fields of one line, quoted fields unquoted (RFC 4180; no line breaks in these).
std::vector<std::string> CsvFields(const std::string& line) {
  // Starts with one empty field, so an empty line gives one empty field. Inside quotes, a doubled
  // quote stands for one quote, and any other quote toggles the quoting: "a, b",c gives {a, b} and
  // {c}.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

TEST_F(Collection, CsvHasARowPerFileInNameOrderWithTheChosenColumns) {
  const Outcome run = RunCompanion(
      {"-r", "--output=csv", "--fields=General:Format,Audio:Format,General:AudioCount", Root()});
  EXPECT_EQ(run.status, 1) << "notes.txt is not reported";
  ASSERT_EQ(run.lines.size(), 7u) << run.errors;
  EXPECT_EQ(run.lines[0], "File,General:Format,Audio:Format,General:AudioCount");
  // The order follows the byte sort of each folder: broadcast before three-audio and two-audio,
  // and the Greek folder, whose bytes exceed ASCII, last. Pictures leave the audio columns empty.
  const std::vector<std::vector<std::string>> rows = {
      {Printed("a-first.jpg"), "JPEG", "", ""},
      {Printed("films/broadcast/five-audio.mp4"), "MPEG-4", "AC-3 / E-AC-3 / Opus / FLAC / ALAC",
       "5"},
      {Printed("films/broadcast/two-programs.ts"), "MPEG-TS", "AAC / AC-3", "2"},
      {Printed("films/three-audio.mkv"), "Matroska", "MPEG Audio / AC-3 / PCM", "3"},
      {Printed("films/two-audio, subtitles.mkv"), "Matroska", "AAC / Opus", "2"},
      {Printed(u8"Ελληνικά/日本語 写真.png"), "PNG", "", ""},
  };
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(CsvFields(run.lines[i + 1]), rows[i]) << run.lines[i + 1];
  // The comma in a name makes its field quoted, and only there.
  EXPECT_EQ(run.lines[5].rfind("\"" + Printed("films/two-audio, subtitles.mkv") + "\",", 0), 0u);
  EXPECT_EQ(run.lines[4].rfind(Printed("films/three-audio.mkv") + ",", 0), 0u);
  EXPECT_NE(run.errors.find(Printed("notes.txt") + ": no format recognised"), std::string::npos)
      << run.errors;
}

TEST_F(Collection, FoldersAreWalkedOneLevelUnlessRecursive) {
  // Without -r only the root's own files count: a-first.jpg is reported, notes.txt fails, and
  // neither subfolder is entered.
  const Outcome run = RunCompanion(
      {"--output=csv", "--fields=General:FileName", Root(), Fixture("images/gif-still.gif")});
  ASSERT_EQ(run.lines.size(), 3u) << run.errors;
  EXPECT_EQ(CsvFields(run.lines[1])[1], "a-first");
  EXPECT_EQ(CsvFields(run.lines[2])[1], "gif-still") << "then the next argument";
}

#if !defined(_WIN32)
TEST_F(Collection, LinksBackUpDanglingLinksAndPipesAreSaidAndSteppedOver) {
  // A folder and a file without permissions; both are given back their permissions after the run
  // so that Scratch can remove them.
  const fs::path closed = root_ / "closed";
  fs::create_directory(closed);
  fs::permissions(closed, fs::perms::none);
  const fs::path locked = root_ / "locked.txt";
  std::ofstream(locked) << "not media either";
  fs::permissions(locked, fs::perms::none);
  const Outcome run = RunCompanion({"-r", "--output=csv", "--fields=General:FileName", Root()});
  fs::permissions(closed, fs::perms::owner_all);
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(run.status, 1);
  // The same seven lines as the recursive CSV test, since none of the added entries yields a row.
  ASSERT_EQ(run.lines.size(), 7u) << run.errors;  // each file once: the loop is not followed
  EXPECT_NE(run.errors.find(Printed("films/loop") + ": skipped: a link back to the folder"),
            std::string::npos)
      << run.errors;
  // The dangling link is returned as a file, and reading it gives the error.
  EXPECT_NE(run.errors.find("cannot read " + Printed("films/dangling.mkv") + ": "),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find(Printed("films/pipe") + ": skipped: a named pipe"), std::string::npos)
      << run.errors;
  if (geteuid() != 0) {  // permissions do not stop the superuser
    EXPECT_NE(run.errors.find(Printed("closed") + ": cannot read the folder"), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("cannot read " + Printed("locked.txt") + ": "), std::string::npos)
        << run.errors;
  } else {
    // The superuser reads the locked file, which is then rejected as not media.
    EXPECT_NE(run.errors.find(Printed("locked.txt") + ": no format recognised"), std::string::npos)
        << run.errors;
  }
}

TEST_F(Collection, ANameThatIsNotUtf8IsEscapedInJson) {
  // The byte 0xE9 alone is not valid UTF-8; names are byte strings here, so the file can be
  // created.
  const std::string latin1 = Root() + "/caf\xe9.png";
  fs::copy_file(Fixture("images/png-rgb8.png"), latin1);
  const Outcome run = RunCompanion({"--output=json", "--fields=General:FileName", latin1});
  EXPECT_EQ(run.status, 0) << run.errors;
  std::string json;
  for (const std::string& line : run.lines) json += line + "\n";
  EXPECT_NE(json.find("\"FileName\":\"caf\\udce9\""), std::string::npos) << json;
  EXPECT_EQ(json.find("\xe9"), std::string::npos) << "no raw byte left";
}
#endif

TEST_F(Collection, EveryStreamIsShownInAllAndJson) {
  const std::string film = Printed("films/three-audio.mkv");
  const Outcome all = RunCompanion({"--output=all", film});
  EXPECT_EQ(all.status, 0) << all.errors;
  // With several streams of a kind, the sections are numbered: three audio streams give Audio #1
  // to #3 and no #4.
  for (const char* header : {"General", "Video", "Audio #1", "Audio #2", "Audio #3"})
    EXPECT_EQ(CountOf(all.lines, header), 1u) << header;
  EXPECT_EQ(Find(all.lines, "Audio #4"), all.lines.size());

  const Outcome json =
      RunCompanion({"--output=json", film, Printed("films/two-audio, subtitles.mkv")});
  EXPECT_EQ(json.status, 0) << json.errors;
  // Each file's JSON takes one line; every line but the last file's ends with a comma.
  ASSERT_EQ(json.lines.size(), 4u);  // "[", one line per file, "]"
  EXPECT_EQ(json.lines[0], "[");
  EXPECT_EQ(json.lines[3], "]");
  EXPECT_EQ(json.lines[1].rfind("{\"General\":{", 0), 0u);
  EXPECT_EQ(json.lines[1].back(), ',');
  EXPECT_NE(json.lines[1].find("\"Audio\":[{\"Count\":\"3\""), std::string::npos);
  EXPECT_NE(json.lines[2].find("\"Text\":[{"), std::string::npos);
}

TEST_F(Collection, OutputOrderIsTheWalksWhateverTheNumberOfWorkers) {
  // Files of very different analysis costs, many more than the workers, so that they finish out
  // of order.
  const char* fixtures[] = {"matroska/many-tracks.mkv", "images/png-rgb8.png",
                            "mpegts/two-programs.ts", "audio/vorbis.ogg"};
  // 48 copies of 4 fixtures spread over 5 folders by i % 5. Their names run from 100 to 147, so a
  // string sort matches the numbers. That makes 50 JSON lines with the brackets.
  for (int i = 0; i < 48; ++i)
    Copy(fixtures[i % 4], ("batch/" + std::to_string(i % 5) + "/" + std::to_string(100 + i) + "-" +
                           fs::path(fixtures[i % 4]).filename().string())
                              .c_str());
  const std::string batch = Printed("batch");
  const Outcome one = RunCompanion({"-r", "-j", "1", "--output=json", batch});
  const Outcome many = RunCompanion({"-r", "--jobs=8", "--output=json", batch});
  EXPECT_EQ(one.status, 0) << one.errors;
  EXPECT_EQ(many.status, 0) << many.errors;
  ASSERT_EQ(one.lines.size(), 50u);
  EXPECT_EQ(many.lines, one.lines);
  std::vector<std::string> names;
  for (std::size_t i = 1; i + 1 < one.lines.size(); ++i) {
    // The taken text runs from "CompleteName":" (16 characters) to the closing quote; the prefix
    // is the same on every line, so sorting compares the paths.
    const std::size_t at = one.lines[i].find("\"CompleteName\":\"");
    ASSERT_NE(at, std::string::npos);
    names.push_back(one.lines[i].substr(at, one.lines[i].find('"', at + 16) - at));
  }
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST_F(Collection, ForcedProgressGoesToStandardErrorOnly) {
  const std::vector<std::string> arguments = {"-r", "--output=json", Root()};
  std::vector<std::string> quiet = arguments;
  quiet.insert(quiet.begin(), "--no-progress");
  std::vector<std::string> shown = arguments;
  shown.insert(shown.begin(), "--progress");
  // With progress forced, standard output and status must match the quiet run, and the progress
  // text must appear on standard error only.
  const Outcome without = RunCompanion(quiet);
  const Outcome with = RunCompanion(shown);
  EXPECT_EQ(with.lines, without.lines);
  EXPECT_EQ(with.status, without.status);
  EXPECT_EQ(without.errors.find("files/s"), std::string::npos) << without.errors;
  EXPECT_NE(with.errors.find(" files, "), std::string::npos) << with.errors;
  EXPECT_NE(with.errors.find(" files/s"), std::string::npos) << with.errors;
}

}  // namespace
