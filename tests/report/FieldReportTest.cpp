/*
 * Drives BuildFieldReport against a fake library, made of plain functions placed in the binding's
 * slots, and a sink that records lines. The fakes and the sink append to one shared event log, so
 * tests can assert the exact order of library calls, lines, extent and close. SetUp points the
 * slots and the global library pointer at the fixture's FakeLibrary, and TearDown nulls them
 * again. Each test sets the catalogue, values or failure switches on that object before running
 * the report. Helpers rebuild the expected padded field lines and pull the kind and name out of
 * each logged Get.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FieldReport.h"
#include "VantrelixDll.h"

namespace {

// One log for the fake library and the sink, so the order of their calls can be checked.
std::vector<std::string> events;

// A library answering from tables, recording every call with its arguments.
struct FakeLibrary {
  // Returned by FakeOption as UTF-16; the report converts it to 8-bit text before parsing.
  std::u16string catalogue;
  // Makes the catalogue request answer null, which the report treats as an empty catalogue.
  bool catalogueIsNull = false;
  // Throws from inside the catalogue request, before New has been called.
  bool optionThrows = false;
  // What FakeNew returns; the log prints it in decimal, 23063, which is why that number fills the
  // expected events.
  AnalysisHandle handle = 0x5A17;
  // Zero makes the report treat the opening as failed.
  std::size_t openAnswer = 1;
  std::map<std::string, std::optional<std::string>> values;  // nullopt: answer null
  // Holds the text FakeGet returns, so its pointer stays valid after the call, until the next Get
  // overwrites it.
  std::string answer;
};
// The free fake functions cannot capture the fixture, so they reach its FakeLibrary through this
// pointer, which SetUp sets.
FakeLibrary* library = nullptr;

// Keeps the low byte of each unit, enough for the ASCII option names and values logged here; null
// gives an empty text.
std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

const char16_t* VX_CALL FakeOption(AnalysisHandle handle, const char16_t* option,
                                   const char16_t* value) {
  // The value is logged in brackets so an empty one still shows, as "[]".
  events.push_back("Option " + std::to_string(handle) + " " + Narrow(option) + " [" +
                   Narrow(value) + "]");
  if (library->optionThrows) throw std::runtime_error("catalogue unavailable");
  return library->catalogueIsNull ? nullptr : library->catalogue.c_str();
}

AnalysisHandle VX_CALL FakeNew() {
  events.push_back("New");
  return library->handle;
}

std::size_t VX_CALL FakeOpen(AnalysisHandle handle, const char* path) {
  events.push_back("Open " + std::to_string(handle) + " " + path);
  return library->openAnswer;
}

// Logs all six arguments so tests can check the handle, kind, stream and both info selectors the
// report passes.
const char* VX_CALL FakeGet(AnalysisHandle handle, int kind, std::size_t stream, const char* field,
                            int info, int search) {
  events.push_back("Get " + std::to_string(handle) + " " + std::to_string(kind) + " " +
                   std::to_string(stream) + " [" + field + "] " + std::to_string(info) + " " +
                   std::to_string(search));
  const auto found = library->values.find(field);
  if (found == library->values.end()) {
    // A field without an entry answers "v_" plus its name, so "Format" gives "v_Format".
    library->answer = std::string("v_") + field;
  } else if (!found->second) {
    return nullptr;
  } else {
    library->answer = *found->second;
  }
  // The report copies this text into its line before its next Get, so overwriting answer then does
  // no harm.
  return library->answer.c_str();
}

void VX_CALL FakeClose(AnalysisHandle handle) {
  events.push_back("Close " + std::to_string(handle));
}

// Keeps the lines; measures 7 pixels a byte; can refuse the n-th line.
class RecordingSink : public ReportSink {
 public:
  std::vector<std::string> lines;
  int refuseLine = 0;  // 1-based; 0 accepts every line

  void AddLine(const std::string& line) override {
    // lines.size() + 1 is the number of the line being offered; the throw comes before storing or
    // logging, so a refused line leaves no "Line" event.
    if (static_cast<int>(lines.size()) + 1 == refuseLine)
      throw std::runtime_error("Unable to insert a line");
    lines.push_back(line);
    events.push_back("Line");
  }
  // At 7 pixels a byte, a "Format" field line of 41 + 2 + 8 = 51 bytes measures 357.
  int MeasureWidth(const std::string& text) override { return 7 * static_cast<int>(text.size()); }
  void SetHorizontalExtent(int width) override {
    events.push_back("Extent " + std::to_string(width));
  }
};

std::string FieldLine(const std::string& name, const std::string& value) {
  // Mirrors AppendPadName's column of 41: a longer name gets no padding.
  const std::size_t pad = name.size() < 41 ? 41 - name.size() : 0;
  return name + std::string(pad, ' ') + ": " + value;
}

// The Get calls of a run, as "kind name".
std::vector<std::string> KindsAsked() {
  std::vector<std::string> asked;
  for (const std::string& e : events) {
    if (e.rfind("Get ", 0) != 0) continue;
    // The handle ends at the first space after "Get ", so the kind starts one past it; "Get 23063
    // 0 0 [Format] 1 0" gives "0 Format".
    const std::size_t kindStart = e.find(' ', 4) + 1;
    const std::string kind = e.substr(kindStart, e.find(' ', kindStart) - kindStart);
    const std::size_t open = e.find('[');
    asked.push_back(kind + " " + e.substr(open + 1, e.find(']') - open - 1));
  }
  return asked;
}

class FieldReportTest : public testing::Test {
 protected:
  // Also called directly by a test to reset every slot and the event log between iterations.
  void SetUp() override {
    events.clear();
    library = &fake;
    Vantrelix_Option = FakeOption;
    Vantrelix_New = FakeNew;
    VantrelixA_Open = FakeOpen;
    VantrelixA_Get = FakeGet;
    Vantrelix_Close = FakeClose;
  }
  // Nulls the slots so a later test in the same process cannot call fakes bound to a fixture that
  // no longer exists.
  void TearDown() override {
    Vantrelix_Option = nullptr;
    Vantrelix_New = nullptr;
    VantrelixA_Open = nullptr;
    VantrelixA_Get = nullptr;
    Vantrelix_Close = nullptr;
    library = nullptr;
  }

  // The lines accumulate in the fixture's sink, so looping tests clear sink.lines and events
  // before each call.
  std::vector<std::string> Run(const std::u16string& catalogue) {
    fake.catalogue = catalogue;
    BuildFieldReport("C:\\media\\clip.mp4", sink);
    return sink.lines;
  }

  FakeLibrary fake;
  RecordingSink sink;
};

TEST_F(FieldReportTest, ReadsACrLfCatalogueIntoHeadersAndFieldLines) {
  const auto lines =
      Run(u"General\r\nCount : number of streams\r\nFormat : container\r\n\r\nVideo\r\n"
          u"Width : pixels");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "-----General-----",
                       FieldLine("Count", "v_Count"),
                       FieldLine("Format", "v_Format"),
                       "-----Video-----",
                       FieldLine("Width", "v_Width"),
                   }));
  // CRLF lines are trimmed of '\r'; General asks with kind 0 and Video with kind 1.
  EXPECT_EQ(KindsAsked(), (std::vector<std::string>{"0 Count", "0 Format", "1 Width"}));
}

TEST_F(FieldReportTest, CatalogueLayoutCases) {
  const struct {
    const char* what;
    std::u16string catalogue;
    std::vector<std::string> lines;
    std::vector<std::string> asked;
  } cases[] = {
      {"blank runs end a section once",
       u"General\nA : x\n\n \n\t\n\nVideo\nB : y",
       {"-----General-----", FieldLine("A", "v_A"), "-----Video-----", FieldLine("B", "v_B")},
       {"0 A", "1 B"}},
      {"leading blank lines",
       u"\n \r\n\nAudio\nChannels : n",
       {"-----Audio-----", FieldLine("Channels", "v_Channels")},
       {"2 Channels"}},
      {"a header keeps its colon and matches no kind",
       u"Video: x\nWidth : w",
       {"-----Video: x-----", FieldLine("Width", "v_Width")},
       {"-1 Width"}},
      {"an unknown section is listed with kind -1",
       u"Other\nThing : t",
       {"-----Other-----", FieldLine("Thing", "v_Thing")},
       {"-1 Thing"}},
      {"section names in any case, Chapters and Max",
       u"mAx\nM : m\n\nChapters\nC : c\n\nmenu\nE : e",
       {"-----mAx-----", FieldLine("M", "v_M"), "-----Chapters-----", FieldLine("C", "v_C"),
        "-----menu-----", FieldLine("E", "v_E")},
       {"7 M", "4 C", "6 E"}},
      {"a name with no colon is the whole trimmed line",
       u"General\n  Format  \r",
       {"-----General-----", FieldLine("Format", "v_Format")},
       {"0 Format"}},
      {"a line starting with a colon has an empty name",
       u"General\n: nothing before",
       {"-----General-----", std::string(41, ' ') + ": v_"},
       {"0 "}},
      {"the name is cut at the first colon only",
       u"General\n Time : a : b",
       {"-----General-----", FieldLine("Time", "v_Time")},
       {"0 Time"}},
      {"carriage returns alone make one header",
       u"General\rCount : x\r",
       {"-----General\rCount : x-----"},
       {}},
      {"a name longer than the column is not padded",
       u"General\n" + std::u16string(45, u'N') + u" : long",
       {"-----General-----", std::string(45, 'N') + ": v_" + std::string(45, 'N')},
       {"0 " + std::string(45, 'N')}},
      {"empty catalogue", u"", {}, {}},
  };
  // The fixture lives across the loop, so each case clears its state. Only '\n' splits lines, so
  // "General\rCount : x\r" is one header with its inner '\r' kept, and it asks no Get.
  for (const auto& c : cases) {
    events.clear();
    sink.lines.clear();
    EXPECT_EQ(Run(c.catalogue), c.lines) << c.what;
    EXPECT_EQ(KindsAsked(), c.asked) << c.what;
  }
}

TEST_F(FieldReportTest, NullAndEmptyValuesEndTheLineAfterTheColon) {
  fake.values = {{"Title", std::nullopt}, {"Album", std::string()}};
  // Title answers null and Album an empty text; both end the line right after ": ".
  const auto lines = Run(u"General\nTitle : t\nAlbum : a");
  EXPECT_EQ(lines, (std::vector<std::string>{"-----General-----", FieldLine("Title", ""),
                                             FieldLine("Album", "")}));
}

// A null catalogue parses as one empty line, so there are no sections, yet the file is still made,
// opened, given extent 0 and closed.
TEST_F(FieldReportTest, NullCatalogueGivesNoLinesButOpensAndClosesTheFile) {
  fake.catalogueIsNull = true;
  EXPECT_TRUE(Run(u"").empty());
  EXPECT_EQ(events, (std::vector<std::string>{"Option 0 Info_Parameters []", "New",
                                              "Open 23063 C:\\media\\clip.mp4", "Extent 0",
                                              "Close 23063"}));
}

TEST_F(FieldReportTest, PassesTheHandleFromNewToEveryCallAndTheCatalogueGetsHandle0) {
  Run(u"General\nFormat : f");
  // The catalogue is asked with handle 0 before New; the header's Line comes before the field's
  // Get because a section's header is added before its fields are asked.
  EXPECT_EQ(events, (std::vector<std::string>{
                        "Option 0 Info_Parameters []",
                        "New",
                        "Open 23063 C:\\media\\clip.mp4",
                        "Line",
                        "Get 23063 0 0 [Format] 1 0",
                        "Line",
                        "Extent " + std::to_string(7 * 51),
                        "Close 23063",
                    }));
}

TEST_F(FieldReportTest, ExtentIsTheWidestWholeLineHeadersIncluded) {
  Run(u"A very long section name that is wider than any field line here: yes\nA : a\nB : b");
  // The header is 78 bytes, wider than the 46-byte field lines, so the extent is 7 * 78.
  const std::size_t header = 5 + 68 + 5;
  ASSERT_EQ(sink.lines.front().size(), header);
  EXPECT_EQ(events.back(), "Close 23063");
  EXPECT_EQ(events[events.size() - 2], "Extent " + std::to_string(7 * header));

  events.clear();
  sink.lines.clear();
  fake.values = {{"B", std::string(60, 'y')}};
  Run(u"General\nA : a\nB : b");
  EXPECT_EQ(events[events.size() - 2], "Extent " + std::to_string(7 * (41 + 2 + 60)));
}

TEST_F(FieldReportTest, SinkFailurePartWayKeepsLinesSetsExtentClosesAndRethrows) {
  // The header and A's line are taken; B's line is asked, measured at 46 bytes and then refused,
  // so C is never asked.
  sink.refuseLine = 3;
  fake.catalogue = u"General\nA : a\nB : b\nC : c";
  try {
    BuildFieldReport("f", sink);
    FAIL() << "the sink's error must reach the caller";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Unable to insert a line");
  }
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"-----General-----", FieldLine("A", "v_A")}));
  ASSERT_GE(events.size(), 2u);
  // The refused line was measured before it was offered, so it counts toward the extent.
  EXPECT_EQ(events[events.size() - 2], "Extent " + std::to_string(7 * 46));
  EXPECT_EQ(events.back(), "Close 23063");
  EXPECT_EQ(KindsAsked(), (std::vector<std::string>{"0 A", "0 B"}));
}

TEST_F(FieldReportTest, AFailedOpenMakesEveryLineThenSaysSoAfterTheCleanUp) {
  // With opening refused, every line is still made and the error comes only after the extent and
  // the close, with the path's bytes unchanged in the message.
  fake.openAnswer = 0;
  fake.values = {{"FileSize", std::string("12")}};
  fake.catalogue = u"General\nFormat : f\nFileSize : s";
  try {
    BuildFieldReport("C:\\m\\\xCE\xB1.mp4", sink);
    FAIL() << "a failed open must be said";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Vantrelix.dll could not open \"C:\\m\\\xCE\xB1.mp4\"");
  }
  // A library may fill some fields even so: they are all listed.
  EXPECT_EQ(sink.lines,
            (std::vector<std::string>{"-----General-----", FieldLine("Format", "v_Format"),
                                      FieldLine("FileSize", "12")}));
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2].rfind("Extent ", 0), 0u);
  EXPECT_EQ(events.back(), "Close 23063");

  // An error during the report goes through as it is, not the opening's.
  events.clear();
  sink.lines.clear();
  // openAnswer is still 0; the sink's error leaves the run before the opening is checked, so it
  // reaches the caller instead of the opening's error.
  sink.refuseLine = 2;
  try {
    BuildFieldReport("f", sink);
    FAIL() << "the sink's error must reach the caller";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Unable to insert a line");
  }
}

TEST_F(FieldReportTest, CatalogueFailureBeforeNewStillCleansUpWithHandle0) {
  // The throw comes before New, so the handle is still 0: cleanup sets extent 0 and closes handle
  // 0.
  fake.optionThrows = true;
  EXPECT_THROW(BuildFieldReport("f", sink), std::runtime_error);
  EXPECT_EQ(events,
            (std::vector<std::string>{"Option 0 Info_Parameters []", "Extent 0", "Close 0"}));
  EXPECT_TRUE(sink.lines.empty());
}

TEST_F(FieldReportTest, MissingCalledEntryIsReportedBeforeAnyCall) {
  const struct {
    const char* name;
    void (*clear)();
  } entries[] = {
      {"Vantrelix_New", [] { Vantrelix_New = nullptr; }},
      {"Vantrelix_Close", [] { Vantrelix_Close = nullptr; }},
      {"Vantrelix_Option", [] { Vantrelix_Option = nullptr; }},
      {"VantrelixA_Open", [] { VantrelixA_Open = nullptr; }},
      {"VantrelixA_Get", [] { VantrelixA_Get = nullptr; }},
  };
  for (const auto& entry : entries) {
    // Reinstalls every fake and clears the log, so exactly one slot is null per iteration; the
    // check fails before the catalogue request, leaving no events.
    SetUp();
    entry.clear();
    fake.catalogue = u"General\nA : a";
    try {
      BuildFieldReport("f", sink);
      ADD_FAILURE() << entry.name << ": no error";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), std::string("Vantrelix.dll has no entry point ") + entry.name);
    }
    EXPECT_TRUE(events.empty()) << entry.name;
  }
}

TEST_F(FieldReportTest, CatalogueCharactersTheCodePageLacksBecomeItsDefaultCharacter) {
  // The CJK character becomes the code page's '?' when the catalogue is converted, so the field
  // name starts "Name?".
  const auto lines = Run(u"General\nName\u4E2D : cjk");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(0, 5), "Name?");
#if defined(_WIN32)
  // Code page 1252 under Wine: a Latin letter keeps its one-byte form.
  events.clear();
  sink.lines.clear();
  // On Windows, a Latin letter the code page holds stays a single byte.
  const auto latin = Run(u"General\nCaf\u00E9 : accent");
  ASSERT_EQ(latin.size(), 2u);
  EXPECT_EQ(latin[1].substr(0, 4), "Caf\xE9");
#endif
}

TEST_F(FieldReportTest, WhileOpenIsAskedAfterTheLastLineOnlyOfAnOpenedFile) {
  fake.catalogue = u"General\nFormat : f";
  const auto note = [](AnalysisHandle handle) {
    events.push_back("WhileOpen " + std::to_string(handle));
  };
  // whileOpen runs after the last line and before the extent, with the handle from New.
  BuildFieldReport("f", sink, note);
  EXPECT_EQ(events,
            (std::vector<std::string>{"Option 0 Info_Parameters []", "New", "Open 23063 f", "Line",
                                      "Get 23063 0 0 [Format] 1 0", "Line", "WhileOpen 23063",
                                      "Extent " + std::to_string(7 * 51), "Close 23063"}));

  events.clear();
  fake.openAnswer = 0;
  EXPECT_THROW(BuildFieldReport("f", sink, note), std::runtime_error);
  // A failed opening skips whileOpen but still closes the handle.
  EXPECT_EQ(std::count(events.begin(), events.end(), "WhileOpen 23063"), 0);
  EXPECT_EQ(events.back(), "Close 23063");

  // Its error goes through after the clean-up.
  events.clear();
  fake.openAnswer = 1;
  try {
    // An error thrown by whileOpen still reaches the caller only after the close.
    BuildFieldReport("f", sink, [](AnalysisHandle) { throw std::runtime_error("asked too much"); });
    FAIL() << "the error must reach the caller";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "asked too much");
  }
  EXPECT_EQ(events.back(), "Close 23063");
}

}  // namespace
