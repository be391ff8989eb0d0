// RIFF INFO lists: one table of their chunks for every format of the family. The same list, put
// at the end of a WAVE, a Wave64, an AVI and a WebP file, gives each the same General fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FixtureSupport.h"
#include "core/Source.h"
#include "formats/Analyser.h"

namespace vxa::test {
namespace {

std::string LittleEndian(std::uint64_t value, int bytes) {
  std::string text;
  for (int i = 0; i < bytes; ++i) text.push_back(static_cast<char>(value >> (8 * i)));
  return text;
}

std::string SubChunk(const std::string& id, const std::string& text) {
  std::string chunk = id + LittleEndian(text.size(), 4) + text;
  if (text.size() % 2 != 0) chunk += '\0';
  return chunk;
}

// An INFO list's body: texts ended by NULs, one padded with spaces, one of odd size, and a chunk
// this library does not show.
const std::string kInfo = "INFO" + SubChunk("INAM", std::string("Info Title\0", 11)) +
                          SubChunk("IART", "Info Artist   ") + SubChunk("IPRD", "Info Album") +
                          SubChunk("ITRK", "7") + SubChunk("ICRD", "2019-04-05") +
                          SubChunk("IGNR", "Jazz") + SubChunk("ICMT", "Info comment") +
                          SubChunk("ICOP", "(c) Info") + SubChunk("ISFT", "Info Writer") +
                          SubChunk("IENG", "An engineer");

const std::vector<std::pair<std::string, std::string>> kFields = {
    {"Title", "Info Title"},        {"Performer", "Info Artist"},
    {"Album", "Info Album"},        {"Track", "7"},
    {"RecordedDate", "2019-04-05"}, {"Genre", "Jazz"},
    {"Comment", "Info comment"},    {"Copyright", "(c) Info"},
    {"Encoder", "Info Writer"},
};

// A RIFF file with the list appended and its form size made to cover it.
std::string WithRiffList(std::string file) {
  file += "LIST" + LittleEndian(kInfo.size(), 4) + kInfo;
  file.replace(4, 4, LittleEndian(file.size() - 8, 4));
  return file;
}

// A Wave64 file with the list appended as its list chunk (a GUID, a 64-bit size counting the
// 24-byte header, 8-byte alignment) and its form size made to cover it.
std::string WithWave64List(std::string file) {
  file += std::string("list\x2F\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00", 16) +
          LittleEndian(24 + kInfo.size(), 8) + kInfo;
  while (file.size() % 8 != 0) file += '\0';
  file.replace(16, 8, LittleEndian(file.size(), 8));
  return file;
}

// 8-bit mono PCM at 8 kHz, 100 ms, without a list of its own.
std::string PlainWave() {
  const std::string format = LittleEndian(1, 2) + LittleEndian(1, 2) + LittleEndian(8000, 4) +
                             LittleEndian(8000, 4) + LittleEndian(1, 2) + LittleEndian(8, 2);
  return "RIFF....WAVEfmt " + LittleEndian(format.size(), 4) + format + "data" +
         LittleEndian(800, 4) + std::string(800, '\x80');
}

TEST(RiffInfo, OneTableForEveryFormatOfTheFamily) {
  const struct {
    const char* format;
    std::string file;
    bool writingApplication;  // AVI names the INFO software as the writing application too
  } cases[] = {
      {"Wave", WithRiffList(PlainWave()), false},
      {"Wave64", WithWave64List(ReadFixture("audio/pcm16-stereo.w64")), false},
      {"AVI", WithRiffList(ReadFixture("avi/mjpeg-pcm.avi")), true},
      {"WebP", WithRiffList(ReadFixture("images/webp-lossy.webp")), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    ASSERT_GT(c.file.size(), kInfo.size() + 100);
    MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size()));
    const MediaReport report = AnalyseSource(source);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Format"), c.format);
    for (const auto& [field, value] : kFields)
      EXPECT_EQ(FieldOf(report, Kind::General, 0, field), value) << field;
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "WritingApplication"),
              c.writingApplication ? "Info Writer" : "");
  }
}

// A list cut by the end of the file: the texts it holds whole, not the one it cuts.
TEST(RiffInfo, TextCutByTheEndOfTheFileIsLeftOut) {
  for (const char* fixture : {"avi/mjpeg-pcm.avi", "images/webp-lossy.webp"}) {
    SCOPED_TRACE(fixture);
    std::string file = WithRiffList(ReadFixture(fixture));
    file.resize(file.size() - kInfo.size() + kInfo.find("IPRD") + 12);  // inside IPRD's text
    MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    const MediaReport report = AnalyseSource(source);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Performer"), "Info Artist");
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Album"), "");
  }
}

}  // namespace
}  // namespace vxa::test
