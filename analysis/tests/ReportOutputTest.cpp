// The whole report as one text: JSON that is valid whatever bytes the values hold, the readable
// view of every stream, both in catalogue order and narrowed to chosen fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixtureSupport.h"
#include "core/Catalogue.h"
#include "core/ReportOutput.h"

namespace vxa::test {
namespace {

std::string Json(std::string_view text, bool asciiOnly = false) {
  std::string out;
  AppendJsonString(out, text, asciiOnly);
  return out;
}

// Index of `needle` in `text` at or after `from`, failing the test when absent.
std::size_t At(const std::string& text, const std::string& needle, std::size_t from = 0) {
  const std::size_t found = text.find(needle, from);
  EXPECT_NE(found, std::string::npos) << needle << " not in " << text.substr(0, 400);
  return found;
}

std::size_t CountOf(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++count;
  return count;
}

TEST(ReportOutputTest, JsonStringsEscapeWhatJsonRequiresAndEveryByteThatIsNotUtf8) {
  const struct {
    std::string text;
    bool asciiOnly;
    std::string json;
  } cases[] = {
      {"plain", false, "\"plain\""},
      {"", false, "\"\""},
      {"a\"b\\c/d", false, "\"a\\\"b\\\\c/d\""},
      {"line\nnext\r\ttab", false, "\"line\\nnext\\r\\ttab\""},
      {std::string("\x01\x1f\x7f", 3), false, "\"\\u0001\\u001f\x7f\""},
      {std::string("nul\0in", 6), false, "\"nul\\u0000in\""},
      // Valid UTF-8 stays as it is, or becomes \u escapes (a pair past the BMP) when asked.
      {"\u00e9\u65e5\U0001F3B5", false, "\"\u00e9\u65e5\U0001F3B5\""},
      {"\u00e9\u65e5\U0001F3B5", true, "\"\\u00e9\\u65e5\\ud83c\\udfb5\""},
      // Each byte outside valid UTF-8 becomes U+DC00 plus the byte, the rest kept.
      {"caf\xe9", false, "\"caf\\udce9\""},
      {"\x80x", false, "\"\\udc80x\""},                                 // stray continuation byte
      {"\xc0\xafz", false, "\"\\udcc0\\udcafz\""},                      // overlong '/'
      {"\xe0\x80\xaf", false, "\"\\udce0\\udc80\\udcaf\""},             // overlong in three bytes
      {"\xed\xa0\x80", false, "\"\\udced\\udca0\\udc80\""},             // an encoded surrogate
      {"\xf4\x90\x80\x80", false, "\"\\udcf4\\udc90\\udc80\\udc80\""},  // past U+10FFFF
      {"\xe6\x97", false, "\"\\udce6\\udc97\""},                        // cut short at the end
      {"\xe6\x97z", false, "\"\\udce6\\udc97z\""},                      // cut short before ASCII
      {"\xff\xfe", true, "\"\\udcff\\udcfe\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Json(c.text, c.asciiOnly), c.json) << c.text;
}

TEST(ReportOutputTest, JsonHasGeneralAndAnArrayOfEveryStreamPerKind) {
  const MediaReport report = AnalyseFixture("matroska/mpeg4-mp3-ac3-pcm.mkv");
  ASSERT_EQ(report.Count(Kind::Audio), 3u);
  const std::string json = ReportJson(report);
  ASSERT_EQ(json.rfind("{\"General\":{\"Count\":\"1\",", 0), 0u) << json.substr(0, 80);
  EXPECT_EQ(json.back(), '}');
  // Kinds in the order of the catalogue, only those with streams.
  const std::size_t video = At(json, "},\"Video\":[{\"Count\":\"1\",");
  const std::size_t audio = At(json, "}],\"Audio\":[{\"Count\":\"3\",");
  EXPECT_LT(video, audio);
  EXPECT_EQ(json.find("\"Text\":"), std::string::npos);
  EXPECT_EQ(json.find("\"Image\":"), std::string::npos);
  // Three audio objects with their own formats, in stream order.
  EXPECT_EQ(CountOf(json, "\"Count\":\"3\""), 3u);
  const std::size_t mp3 = At(json, "\"Format\":\"MPEG Audio\"", audio);
  const std::size_t ac3 = At(json, "\"Format\":\"AC-3\"", audio);
  const std::size_t pcm = At(json, "\"Format\":\"PCM\"", audio);
  EXPECT_LT(mp3, ac3);
  EXPECT_LT(ac3, pcm);
  // Only fields with a value: no empty string anywhere.
  EXPECT_EQ(json.find("\"\""), std::string::npos);
}

TEST(ReportOutputTest, FieldsComeInCatalogueOrderWhateverOrderTheyWereSet) {
  MediaReport report;
  AudioFields& audio = report.Add<Kind::Audio>();
  audio.Set("SamplingRate", "48000");
  audio.Set(AudioField::Unchecked("NotCatalogued"), "kept last");
  audio.Set("Channels", "2");
  audio.Set("Format", "AAC");
  std::vector<std::string> names;
  for (const auto* field : FieldsInCatalogueOrder(Kind::Audio, audio))
    names.push_back(field->first);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Format", "Channels", "SamplingRate", "NotCatalogued"}));
  EXPECT_NE(ReportJson(report).find(
                "\"Audio\":[{\"Format\":\"AAC\",\"Channels\":\"2\",\"SamplingRate\":\"48000\","
                "\"NotCatalogued\":\"kept last\"}]"),
            std::string::npos)
      << ReportJson(report);
}

TEST(ReportOutputTest, NarrowedReportsKeepTheNamedFieldsAndThePath) {
  const MediaReport report = AnalyseFixture("matroska/h264-aac-opus-srt.mkv");
  ASSERT_EQ(report.Count(Kind::Audio), 2u);
  const FieldSelection selection =
      FieldSelection::Parse("General:Format,Audio:Format,Audio:Channels,Nowhere:Width,bad");
  const std::string json = ReportJson(report, selection);
  const std::string path = FixturePath("matroska/h264-aac-opus-srt.mkv");
  EXPECT_EQ(json,
            "{\"General\":{\"CompleteName\":" + Json(path) +
                ",\"Format\":\"Matroska\"},\"Audio\":[{\"Format\":\"AAC\",\"Channels\":\"2\"},"
                "{\"Format\":\"Opus\",\"Channels\":\"1\"}]}");
  const std::string text = ReportText(report, selection);
  EXPECT_EQ(text.find("Video"), std::string::npos);
  EXPECT_NE(text.find("Audio #2\r\nFormat                           : Opus\r\n"), std::string::npos)
      << text;
  EXPECT_FALSE(FieldSelection::Parse("").Narrowed());
  EXPECT_FALSE(FieldSelection::Parse("Nowhere:Width").Narrowed());
}

TEST(ReportOutputTest, TextViewNumbersTheStreamsOfAKindThatHasSeveral) {
  const MediaReport report = AnalyseFixture("matroska/h264-aac-opus-srt.mkv");
  const std::string text = ReportText(report);
  ASSERT_EQ(text.rfind("General\r\nCount                            : 1\r\n", 0), 0u)
      << text.substr(0, 200);
  const std::size_t video = At(text, "\r\n\r\nVideo\r\n");
  const std::size_t first = At(text, "\r\n\r\nAudio #1\r\n");
  const std::size_t second = At(text, "\r\n\r\nAudio #2\r\n");
  const std::size_t subtitles = At(text, "\r\n\r\nText\r\n");
  EXPECT_LT(video, first);
  EXPECT_LT(first, second);
  EXPECT_LT(second, subtitles);
  EXPECT_NE(text.find("Format                           : Opus\r\n", second), std::string::npos);
  EXPECT_EQ(text.find(" : \r\n"), std::string::npos) << "no empty values";
}

}  // namespace
}  // namespace vxa::test
