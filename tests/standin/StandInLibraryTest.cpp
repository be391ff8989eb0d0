// The stand-in library as the program meets it: loaded through the binding, called through the
// slots with the contract's arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FieldReport.h"
#include "VantrelixDll.h"

namespace fs = std::filesystem;

namespace {

std::string LibraryName() {
#if defined(_WIN32)
  return "Vantrelix.dll";
#else
  return "libVantrelix.so";
#endif
}

std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

class StandInLibrary : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadAnalysisLibrary(LibraryName())); }

  // A small PNG-signed file in a fresh folder; its path in the program's 8-bit form.
  static std::string MakeFile(const std::string& name, std::size_t size) {
    const fs::path folder = fs::temp_directory_path() / "vx-standin-test";
    fs::create_directories(folder);
    const fs::path path = folder / name;
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    bytes.resize(size, '\0');
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  static std::string Get(AnalysisHandle handle, int kind, const char* field) {
    const char* value = VantrelixA_Get(handle, kind, 0, field, 1, 0);
    return value == nullptr ? std::string() : value;
  }
};

TEST_F(StandInLibrary, CatalogueHasEverySectionInOrderWithCrLfLines) {
  const std::string catalogue = Narrow(Vantrelix_Option(0, u"Info_Parameters", u""));
  for (std::size_t i = 0; i < catalogue.size(); ++i)
    if (catalogue[i] == '\n') {
      ASSERT_TRUE(i > 0 && catalogue[i - 1] == '\r') << "bare LF at " << i;
    }
  ASSERT_EQ(catalogue.substr(catalogue.size() - 2), "\r\n");
  std::vector<std::string> headers;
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
  EXPECT_EQ(headers, (std::vector<std::string>{"General", "Video", "Audio", "Text", "Chapters",
                                               "Image", "Menu"}));
  EXPECT_NE(catalogue.find("\r\nFileSize : "), std::string::npos);
  EXPECT_EQ(Narrow(Vantrelix_Option(0, u"No_Such_Option", u"")), "");
}

TEST_F(StandInLibrary, ReportsFileFieldsAndFormatThroughEitherFamily) {
  const std::string path = MakeFile("sample.png", 1000);
  const AnalysisHandle handle = Vantrelix_New();
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(VantrelixA_Open(handle, path.c_str()), 1u);
  EXPECT_EQ(Get(handle, Stream_General, "CompleteName"), path);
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
  EXPECT_EQ(Get(handle, Stream_General, "NoSuchField"), "");
  EXPECT_EQ(Get(handle, Stream_General, ""), "");

  EXPECT_EQ(Narrow(Vantrelix_Get(handle, Stream_General, 0, u"Format", 1, 0)), "PNG");
  EXPECT_EQ(Vantrelix_Count_Get(handle, Stream_Image, static_cast<std::size_t>(-1)), 1u);
  EXPECT_NE(Narrow(Vantrelix_Inform(handle, 0)).find("PNG"), std::string::npos);

  Vantrelix_Close(0);
  Vantrelix_Close(handle);
  EXPECT_EQ(Get(handle, Stream_General, "Format"), "");
  Vantrelix_Delete(handle);
  EXPECT_EQ(Get(handle, Stream_General, "Format"), "");
  EXPECT_EQ(Get(0xDEAD, Stream_General, "Format"), "");
}

TEST_F(StandInLibrary, FileThatCannotBeOpenedGivesEmptyValues) {
  const AnalysisHandle handle = Vantrelix_New();
  const std::string missing = (fs::temp_directory_path() / "vx-no-such-file.bin").string();
  EXPECT_EQ(VantrelixA_Open(handle, missing.c_str()), 0u);
  EXPECT_EQ(Get(handle, Stream_General, "FileSize"), "");
  EXPECT_EQ(Get(handle, Stream_General, "Count"), "");
  Vantrelix_Close(handle);
}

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
  EXPECT_EQ(sink.lines.front(), "-----General-----");
  const std::string sizeLine = "FileSize" + std::string(33, ' ') + ": 321";
  EXPECT_NE(std::find(sink.lines.begin(), sink.lines.end(), sizeLine), sink.lines.end());
  EXPECT_NE(std::find(sink.lines.begin(), sink.lines.end(), "-----Menu-----"), sink.lines.end());
  std::size_t widest = 0;
  for (const std::string& line : sink.lines) widest = std::max(widest, line.size());
  EXPECT_EQ(sink.extent, static_cast<int>(widest));
}

}  // namespace
