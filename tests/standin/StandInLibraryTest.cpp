// The stand-in library as the program meets it: loaded through the binding, called through the
// slots with the contract's arguments, from one thread or from several at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "FieldReport.h"
#include "VantrelixDll.h"

namespace fs = std::filesystem;

namespace {

// The library's file name for the platform. SetUpTestSuite passes it to LoadAnalysisLibrary, so
// every test in the suite calls through the same loaded library.
std::string LibraryName() {
#if defined(_WIN32)
  return "Vantrelix.dll";
#else
  return "libVantrelix.so";
#endif
}

// Keeps only the low byte of each 16-bit unit, so the result is exact only for texts whose units
// are all below 256. A null pointer gives an empty string.
std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

// Splits on each CR LF pair. Text ending in CR LF gives a final empty line, and text with no CR LF
// gives one line.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

// The library is loaded once for the whole suite, before its first test.
class StandInLibrary : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadAnalysisLibrary(LibraryName())); }

  // A small PNG-signed file in a fresh folder; its path in the program's 8-bit form.
  static std::string MakeFile(const std::string& name, std::size_t size) {
    // All files share one folder under the temp directory. create_directories does nothing if the
    // folder exists, and a file of the same name is overwritten.
    const fs::path folder = fs::temp_directory_path() / "vx-standin-test";
    fs::create_directories(folder);
    const fs::path path = folder / name;
    // The eight-byte PNG signature, followed by zero bytes up to size. A size below 8 would cut
    // the signature short.
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    bytes.resize(size, '\0');
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // Reads through the 8-bit family, using stream number 0 and 1 and 0 as the last two arguments. A
  // null return becomes an empty string, so the comparisons never touch a null pointer.
  static std::string Get(AnalysisHandle handle, int kind, const char* field) {
    const char* value = VantrelixA_Get(handle, kind, 0, field, 1, 0);
    return value == nullptr ? std::string() : value;
  }
};

TEST_F(StandInLibrary, CatalogueHasEverySectionInOrderWithCrLfLines) {
  const std::string catalogue = Narrow(Vantrelix_Option(0, u"Info_Parameters", u""));
  // Every LF in the catalogue must be preceded by a CR.
  for (std::size_t i = 0; i < catalogue.size(); ++i)
    if (catalogue[i] == '\n') {
      ASSERT_TRUE(i > 0 && catalogue[i - 1] == '\r') << "bare LF at " << i;
    }
  ASSERT_EQ(catalogue.substr(catalogue.size() - 2), "\r\n");
  std::vector<std::string> headers;
  // The first line, and any line after a blank one, is a section header. Every other line must
  // have a name made only of letters and digits before " : ".
  bool expectHeader = true;
  for (const std::string& line : SplitCrLf(catalogue)) {
    if (line.empty()) {
      expectHeader = true;
    } else if (expectHeader) {
      headers.push_back(line);
      expectHeader = false;
    } else {
      const std::size_t colon = line.find(" : ");
      ASSERT_NE(colon, std::string::npos) << line;
      ASSERT_GT(colon, 0u) << line;
      for (char c : line.substr(0, colon))
        ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << line;
    }
  }
  // Exactly seven sections, in this fixed order.
  EXPECT_EQ(headers, (std::vector<std::string>{"General", "Video", "Audio", "Text", "Chapters",
                                               "Image", "Menu"}));
  // FileSize appears as a field line that starts right after a CR LF.
  EXPECT_NE(catalogue.find("\r\nFileSize : "), std::string::npos);
  // An unknown option answers with empty text.
  EXPECT_EQ(Narrow(Vantrelix_Option(0, u"No_Such_Option", u"")), "");
}

TEST_F(StandInLibrary, ReportsFileFieldsAndFormatThroughEitherFamily) {
  const std::string path = MakeFile("sample.png", 1000);
  const AnalysisHandle handle = Vantrelix_New();
  // The new handle must be nonzero; 0 is the handle the catalogue calls pass.
  ASSERT_NE(handle, 0u);
  // Opening a readable file returns 1.
  EXPECT_EQ(VantrelixA_Open(handle, path.c_str()), 1u);
  EXPECT_EQ(Get(handle, Stream_General, "CompleteName"), path);
  // FileName comes without its extension, and FileExtension without the dot.
  EXPECT_EQ(Get(handle, Stream_General, "FileName"), "sample");
  EXPECT_EQ(Get(handle, Stream_General, "FileExtension"), "png");
  EXPECT_EQ(Get(handle, Stream_General, "FileSize"), "1000");
  EXPECT_EQ(Get(handle, Stream_General, "Format"), "PNG");
  EXPECT_EQ(Get(handle, Stream_General, "Count"), "1");
  EXPECT_EQ(Get(handle, Stream_Image, "Count"), "1");
  EXPECT_EQ(Get(handle, Stream_General, "ImageCount"), "1");
  // Kinds the file has no stream of, out-of-range kinds and unknown names: empty, no failure.
  for (int kind : {-1, int{Stream_Video}, int{Stream_Max}, 200})
    EXPECT_EQ(Get(handle, kind, "Format"), "") << kind;
  // Unknown field names and empty field names also answer with empty text.
  EXPECT_EQ(Get(handle, Stream_General, "NoSuchField"), "");
  EXPECT_EQ(Get(handle, Stream_General, ""), "");

  // The wide family returns the same value as the 8-bit family.
  EXPECT_EQ(Narrow(Vantrelix_Get(handle, Stream_General, 0, u"Format", 1, 0)), "PNG");
  // Passing -1 converted to size_t as the stream number gives 1 for the image kind, the same as
  // the Count field above.
  EXPECT_EQ(Vantrelix_Count_Get(handle, Stream_Image, static_cast<std::size_t>(-1)), 1u);
  EXPECT_NE(Narrow(Vantrelix_Inform(handle, 0)).find("PNG"), std::string::npos);

  // Closing handle 0 must not fail.
  Vantrelix_Close(0);
  Vantrelix_Close(handle);
  // After Close, the handle's values read empty.
  EXPECT_EQ(Get(handle, Stream_General, "Format"), "");
  Vantrelix_Delete(handle);
  // After Delete, and for a handle that was never created, Get answers empty instead of failing.
  EXPECT_EQ(Get(handle, Stream_General, "Format"), "");
  EXPECT_EQ(Get(0xDEAD, Stream_General, "Format"), "");
}

TEST_F(StandInLibrary, FileThatCannotBeOpenedGivesEmptyValues) {
  const AnalysisHandle handle = Vantrelix_New();
  const std::string missing = (fs::temp_directory_path() / "vx-no-such-file.bin").string();
  // A missing file gives 0 from Open, and even FileSize and Count then read empty.
  EXPECT_EQ(VantrelixA_Open(handle, missing.c_str()), 0u);
  EXPECT_EQ(Get(handle, Stream_General, "FileSize"), "");
  EXPECT_EQ(Get(handle, Stream_General, "Count"), "");
  Vantrelix_Close(handle);
}

// Records what BuildFieldReport sends: each line in order, widths measured as one unit per byte,
// and the last extent set. The extent stays -1 if it is never set.
class CollectingSink : public ReportSink {
 public:
  std::vector<std::string> lines;
  int extent = -1;
  void AddLine(const std::string& line) override { lines.push_back(line); }
  int MeasureWidth(const std::string& text) override { return static_cast<int>(text.size()); }
  void SetHorizontalExtent(int width) override { extent = width; }
};

TEST_F(StandInLibrary, FullReportListsEveryCatalogueFieldWithItsValue) {
  const std::string path = MakeFile("report.png", 321);
  CollectingSink sink;
  BuildFieldReport(path, sink);
  ASSERT_FALSE(sink.lines.empty());
  // The report opens with the General section header framed by dashes.
  EXPECT_EQ(sink.lines.front(), "-----General-----");
  // The name column is padded: "FileSize" has 8 characters, plus 33 spaces makes 41, followed by
  // ": 321".
  const std::string sizeLine = "FileSize" + std::string(33, ' ') + ": 321";
  EXPECT_NE(std::find(sink.lines.begin(), sink.lines.end(), sizeLine), sink.lines.end());
  EXPECT_NE(std::find(sink.lines.begin(), sink.lines.end(), "-----Menu-----"), sink.lines.end());
  std::size_t widest = 0;
  for (const std::string& line : sink.lines) widest = std::max(widest, line.size());
  // Because widths equal byte counts, the extent must equal the length of the longest line.
  EXPECT_EQ(sink.extent, static_cast<int>(widest));
}

TEST_F(StandInLibrary, TwoThreadsAskingForTheCatalogueAtOnceEachGetItWhole) {
  const std::u16string wide = Vantrelix_Option(0, u"Info_Parameters", u"");
  const std::string narrow = VantrelixA_Option(0, "Info_Parameters", "");
  // The catalogue must be over 1000 units long, so each comparison covers a long buffer.
  ASSERT_GT(wide.size(), 1000u);
  const auto ask = [&](int& mismatches) {
    for (int round = 0; round < 200; ++round) {
      if (Vantrelix_Option(0, u"Info_Parameters", u"") != wide) ++mismatches;
      // The 8-bit call spells the option in lower case and must still get the same catalogue.
      if (VantrelixA_Option(0, "info_parameters", "") != narrow) ++mismatches;
      if (std::u16string(Vantrelix_Option(0, u"Info_Version", u"")).empty()) ++mismatches;
    }
  };
  int first = 0;
  int second = 0;
  // std::ref makes the thread increment second itself, not a copy of it.
  std::thread other(ask, std::ref(second));
  // The current thread runs the same loop at the same time as the other one.
  ask(first);
  other.join();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
}

TEST_F(StandInLibrary, ACallInProgressKeepsItsObjectWhenAnotherThreadDeletesIt) {
  // One thread analyses a file and counts its fields while another deletes the handle: each call
  // sees the whole object or, once the handle is gone, none; under the sanitizers a call that
  // used a freed object fails the test. (Texts are not read here: a returned text lasts until
  // the next call on its object, and deleting it is one.)
  const std::string path = MakeFile("threads.png", 2048);
  // A separate object first finds the full field count of a completely opened file, so a partial
  // count can be recognised later.
  const AnalysisHandle probe = Vantrelix_New();
  ASSERT_EQ(VantrelixA_Open(probe, path.c_str()), 1u);
  const std::size_t fields = Vantrelix_Count_Get(probe, 0, 0);
  Vantrelix_Delete(probe);
  ASSERT_GT(fields, 5u);

  int torn = 0;
  for (int round = 0; round < 100; ++round) {
    const AnalysisHandle handle = Vantrelix_New();
    std::thread user([&] {
      for (int call = 0; call < 5; ++call) {
        const std::size_t opened = VantrelixA_Open(handle, path.c_str());
        const std::size_t count = Vantrelix_Count_Get(handle, 0, 0);
        const std::size_t state = Vantrelix_State_Get(handle);
        // A call counts as torn unless Open gave 0 or 1, the count is 0 or the full count, and the
        // state is 0 or 10000.
        if (opened > 1 || (count != 0 && count != fields) || (state != 0 && state != 10000)) ++torn;
      }
    });
    // Yielding gives the user thread a chance to start its calls before the handle is deleted.
    std::this_thread::yield();
    Vantrelix_Delete(handle);
    user.join();
    // After Delete, the handle's state reads 0.
    EXPECT_EQ(Vantrelix_State_Get(handle), 0u) << "a deleted handle is unknown";
  }
  EXPECT_EQ(torn, 0);
}

TEST_F(StandInLibrary, InformGivesJsonOnRequestThroughEitherFamilyForItsObjectAlone) {
  const std::string path = MakeFile("json.png", 1000);
  const AnalysisHandle json = Vantrelix_New();
  const AnalysisHandle text = Vantrelix_New();
  ASSERT_EQ(VantrelixA_Open(json, path.c_str()), 1u);
  ASSERT_EQ(VantrelixA_Open(text, path.c_str()), 1u);
  // Setting Output on an object answers with empty text.
  EXPECT_EQ(std::string(VantrelixA_Option(json, "Output", "json")), "");
  const std::string narrow = VantrelixA_Inform(json, 0);
  // The JSON opens with the General object, with its Count first.
  ASSERT_EQ(narrow.rfind("{\"General\":{\"Count\":\"1\",", 0), 0u) << narrow;
  EXPECT_NE(narrow.find("\"Image\":[{\"Count\":\"1\",\"Format\":\"PNG\""), std::string::npos)
      << narrow;
  // The wide family gives the same JSON in UTF-16 (the path here is ASCII).
  EXPECT_EQ(Narrow(Vantrelix_Inform(json, 0)), narrow);
  // The other object keeps the text view, and so does handle 0's library-wide answer.
  EXPECT_EQ(std::string(VantrelixA_Inform(text, 0)).rfind("General\r\n", 0), 0u);
  // Setting Output through handle 0 after the objects exist must not change how the text object
  // reports.
  EXPECT_EQ(std::string(VantrelixA_Option(0, "Output", "JSON")), "");
  EXPECT_EQ(std::string(VantrelixA_Inform(text, 0)).rfind("General\r\n", 0), 0u);

  // Narrowed to chosen fields, through the wide family; an unknown form leaves it as it was.
  Vantrelix_Option(json, u"Output_Fields", u"Image:Format");
  Vantrelix_Option(json, u"Output", u"XML");
  std::string quotedPath;  // Windows paths have backslashes, escaped in JSON
  for (const char c : path) quotedPath += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_EQ(
      std::string(VantrelixA_Inform(json, 0)),
      "{\"General\":{\"CompleteName\":\"" + quotedPath + "\"},\"Image\":[{\"Format\":\"PNG\"}]}");
  // The lower-case option name and the value "Text" switch the object back to the CR LF text view.
  Vantrelix_Option(json, u"output", u"Text");
  EXPECT_EQ(std::string(VantrelixA_Inform(json, 0)).rfind("General\r\n", 0), 0u);
  Vantrelix_Delete(json);
  Vantrelix_Delete(text);
}

TEST_F(StandInLibrary, ThreadsWithAnObjectEachGetTheSameReports) {
  // The companion's way: one analysis object per file, several files at once.
  const std::string path = MakeFile("parallel.png", 4096);
  // Each call uses its own object and sets JSON output before Open. The text is copied into a
  // std::string before Delete.
  const auto report = [&] {
    const AnalysisHandle handle = Vantrelix_New();
    VantrelixA_Option(handle, "Output", "JSON");
    VantrelixA_Open(handle, path.c_str());
    std::string json = VantrelixA_Inform(handle, 0);
    Vantrelix_Delete(handle);
    return json;
  };
  const std::string expected = report();
  ASSERT_NE(expected.find("PNG"), std::string::npos);
  // Each thread has its own counter, so no two threads write the same int.
  std::vector<int> differing(4, 0);
  std::vector<std::thread> threads;
  for (int& count : differing)
    threads.emplace_back([&] {
      for (int round = 0; round < 50; ++round)
        if (report() != expected) ++count;
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(differing, std::vector<int>(4, 0));
}

}  // namespace
