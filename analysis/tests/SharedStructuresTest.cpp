// The readers of structures that several formats share (metadata/): TIFF's directories read as a
// maker note will be (a directory at an offset inside a span, with its own byte order and base),
// the embedded JPEG reader's segment walk, Photoshop's resource blocks. Built from their layouts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "BuiltBytes.h"
#include "core/Source.h"
#include "metadata/EmbeddedJpeg.h"
#include "metadata/Iptc.h"
#include "metadata/TiffStructure.h"

namespace vxa::test {
namespace {

// Four bytes before the note, the note (a little-endian directory whose offsets count from its
// start: a SHORT inline, an ASCII value inside the note, a LONG pair pointing past the file) and
// eight bytes after it.
constexpr std::uint64_t kNoteStart = 4;
constexpr std::uint64_t kNoteLength = 48;
Bytes8 NoteInFile() {
  Bytes8 file;
  file.Text("XXXX").Le(3, 2);
  file.Le(1, 2).Le(tiff::kShort, 2).Le(1, 4).Le(7, 2).Le(0, 2);
  file.Le(2, 2).Le(tiff::kAscii, 2).Le(6, 4).Le(42, 4);
  file.Le(3, 2).Le(tiff::kLong, 2).Le(2, 4).Le(1000, 4);
  file.Le(0, 4).Text(std::string_view("hello\0", 6)).Text("YYYYYYYY");
  return file;
}

TEST(TiffStructure, ReadsADirectoryInsideItsSpanFromItsOwnBase) {
  const Bytes8 file = NoteInFile();
  MemorySource source(file.data);
  const tiff::Layout note{.bigEndian = false,
                          .base = kNoteStart,
                          .spanStart = kNoteStart,
                          .spanEnd = kNoteStart + kNoteLength};
  const tiff::Reader reader(source, note);
  const std::optional<tiff::Directory> directory = reader.ReadDirectory(0);
  ASSERT_TRUE(directory.has_value());
  ASSERT_EQ(directory->entries.size(), 3u);
  EXPECT_TRUE(directory->complete);
  EXPECT_EQ(reader.Integer(*directory->Find(1)), 7);
  EXPECT_EQ(reader.Text(*directory->Find(2)), "hello");
  // Values outside the note are not read, whatever the file holds there.
  EXPECT_FALSE(reader.Contains(*directory->Find(3)));
  EXPECT_FALSE(reader.Integer(*directory->Find(3)).has_value());
  EXPECT_FALSE(reader.ReadDirectory(kNoteLength).has_value());

  // A note cut after two entries gives those two.
  tiff::Layout cut = note;
  cut.spanEnd = kNoteStart + 2 + 2 * 12 + 6;
  const std::optional<tiff::Directory> partial = tiff::Reader(source, cut).ReadDirectory(0);
  ASSERT_TRUE(partial.has_value());
  EXPECT_EQ(partial->entries.size(), 2u);
  EXPECT_FALSE(partial->complete);

  // A pointer back to a directory already read gives nothing.
  tiff::DirectoryWalk walk(reader, 8);
  EXPECT_TRUE(walk.Visit(0).has_value());
  EXPECT_FALSE(walk.Visit(0).has_value());
}

// A preview whose frame header follows a fill byte and junk bytes after its APP0 segment, as
// editors leave them: its size is read all the same; cut before the frame header, it has none.
TEST(EmbeddedJpeg, StepsOverJunkAndFillBytesToTheFrameHeader) {
  Bytes8 jpeg;
  jpeg.Text("PREVIEW:").Be(0xFFD8, 2).Be(0xFFE0, 2).Be(4, 2).Text("ab").Text("zz").Be(0xFF, 1);
  const std::uint64_t frame = jpeg.data.size();
  jpeg.Be(0xFFC0, 2).Be(11, 2).Be(8, 1).Be(200, 2).Be(320, 2).Be(1, 1).Be(0x0111, 2).Be(0, 1);
  MemorySource source(jpeg.data);
  const EmbeddedJpeg read = ReadEmbeddedJpeg(source, 8, jpeg.data.size() - 8);
  EXPECT_EQ(read.width, 320u);
  EXPECT_EQ(read.height, 200u);
  const EmbeddedJpeg cut = ReadEmbeddedJpeg(source, 8, frame - 8);
  EXPECT_EQ(cut.width, 0u);
}

// Photoshop's blocks carry other applications' signatures too ("MeSa"); a block of a signature
// none writes ends the list.
TEST(PhotoshopResources, OtherApplicationsBlocksAndTheEndOfTheList) {
  const auto block = [](std::string_view signature, std::uint16_t id, std::string_view data) {
    Bytes8 out;
    out.Text(signature).Be(id, 2).Be(0, 2).Be(data.size(), 4).Text(data);
    if (data.size() % 2 != 0) out.Zeros(1);
    return std::string(out.data.begin(), out.data.end());
  };
  const std::string iptc = "\x1C\x02\x05\x00\x02Hi";
  const std::string list = block("MeSa", 0x0400, "abc") + block("8BIM", 0x0404, iptc);
  const Bytes bytes(reinterpret_cast<const std::uint8_t*>(list.data()), list.size());
  const Bytes found = FindPhotoshopResource(bytes, 0x0404);
  EXPECT_EQ(std::string(found.begin(), found.end()), iptc);
  const std::string ended = block("ABCD", 0x0400, "abc") + block("8BIM", 0x0404, iptc);
  const Bytes endedBytes(reinterpret_cast<const std::uint8_t*>(ended.data()), ended.size());
  EXPECT_TRUE(FindPhotoshopResource(endedBytes, 0x0404).empty());
}

}  // namespace
}  // namespace vxa::test
