/*
 * Checks ByteReader's bounds and its sticky failure flag, then Source's head cache, read cap and
 * short files, and last OpenFileSource on real paths. Source reads its head a page at a time on
 * demand, serves later reads of those bytes from memory, and counts what it takes from the file in
 * BytesRead. CountedSource counts each ReadRaw call and can end before its stated size, standing
 * for a file cut while read. ScratchFolder gives the FileSource tests a temporary folder that is
 * removed afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "SegmentSource.h"
#include "core/ByteReader.h"
#include "core/Source.h"

namespace {

using vxa::ByteReader;

// Trace: of 7 bytes, 4 are read, so U32BE finds 3 left, returns 0 and leaves the reader at its
// end; Seek lets reading go on, but Failed stays true.
TEST(ByteReader, ReadsBothByteOrdersAndFailsStickilyPastTheEnd) {
  const std::uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
  ByteReader reader(data);
  EXPECT_EQ(reader.U16BE(), 0x0102);
  EXPECT_EQ(reader.U16LE(), 0x0403);
  EXPECT_FALSE(reader.Failed());
  EXPECT_EQ(reader.U32BE(), 0u) << "four bytes wanted, three left";
  EXPECT_TRUE(reader.Failed());
  EXPECT_TRUE(reader.AtEnd());
  reader.Seek(0);
  EXPECT_EQ(reader.U8(), 0x01) << "reading goes on after a seek";
  EXPECT_TRUE(reader.Failed()) << "the failure stays";
}

// Each case starts from a fresh 8-byte reader; every case that fails leaves the position at 8, the
// end, and SIZE_MAX counts check that position plus count does not wrap round.
TEST(ByteReader, BoundaryCases) {
  const std::vector<std::uint8_t> bytes(8, 0xAB);
  const struct {
    const char* what;
    void (*act)(ByteReader&);
    bool failed;
    std::size_t position;
  } cases[] = {
      {"take all", [](ByteReader& r) { r.Take(8); }, false, 8},
      {"take one too many", [](ByteReader& r) { r.Take(9); }, true, 8},
      {"take a huge count", [](ByteReader& r) { r.Take(SIZE_MAX); }, true, 8},
      {"skip to the end", [](ByteReader& r) { r.Skip(8); }, false, 8},
      {"skip past the end", [](ByteReader& r) { r.Skip(9); }, true, 8},
      {"skip after a read", [](ByteReader& r) { r.U8(), r.Skip(SIZE_MAX); }, true, 8},
      {"seek to the end", [](ByteReader& r) { r.Seek(8); }, false, 8},
      {"seek past the end", [](ByteReader& r) { r.Seek(9); }, true, 8},
      {"u64 exactly", [](ByteReader& r) { r.U64LE(); }, false, 8},
      {"u64 after one byte", [](ByteReader& r) { r.U8(), r.U64LE(); }, true, 8},
      {"sub reader bounded",
       [](ByteReader& r) {
         // Sub(3) moves the parent on by 3 bytes; the U32BE that overruns the 3-byte sub reader
         // fails only the sub reader, so the parent is not failed.
         ByteReader s = r.Sub(3);
         s.U32BE();
       },
       false, 3},
      {"sub reader too long", [](ByteReader& r) { r.Sub(9); }, true, 8},
  };
  for (const auto& c : cases) {
    ByteReader reader(bytes);
    c.act(reader);
    EXPECT_EQ(reader.Failed(), c.failed) << c.what;
    EXPECT_EQ(reader.Position(), c.position) << c.what;
  }
}

// The file is twice the cap, so the test can add up every byte read: the head, a 4096-byte tail,
// then only the budget that is left.
TEST(Source, NeverReadsMoreThanTheSafetyCapWhateverIsAskedFor) {
  // A synthetic file larger than the cap: zeros, with a marked byte near the end.
  const std::uint64_t size = std::uint64_t{vxa::kMaxBytesPerFile} * 2;
  vxa::test::SegmentSource source(size, {{size - 10, "Z"}});
  EXPECT_EQ(source.Head().size(), vxa::kHeadSize);
  // This range lies inside the head already in memory, so it adds nothing to BytesRead.
  EXPECT_EQ(source.Read(100, 1000).size(), 1000u) << "inside the head";
  EXPECT_EQ(source.BytesRead(), vxa::kHeadSize) << "the head is read once";

  const auto tail = source.Read(size - 4096, 4096);
  ASSERT_EQ(tail.size(), 4096u);
  EXPECT_EQ(tail[4096 - 10], 'Z');
  // Asks for a whole cap's worth and gets only what remains: the cap less the head and the tail.
  const auto big = source.Read(1u << 20, vxa::kMaxBytesPerFile);
  EXPECT_EQ(big.size(), vxa::kMaxBytesPerFile - vxa::kHeadSize - 4096);
  EXPECT_TRUE(source.CapReached());
  // Once the cap is reached, a read of bytes not yet held gives nothing.
  EXPECT_TRUE(source.Read(5u << 19, 16).empty());
  EXPECT_EQ(source.BytesRead(), vxa::kMaxBytesPerFile);
}

// The read starts 100 bytes before the head's end, so the head's last page is read, then only the
// 200 bytes beyond the head.
TEST(Source, AReadStraddlingTheHeadTakesOnlyTheRestFromTheFile) {
  std::vector<std::uint8_t> file(vxa::kHeadSize * 2);
  for (std::size_t i = 0; i < file.size(); ++i)
    file[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  vxa::MemorySource source(file);
  const std::size_t from = vxa::kHeadSize - 100;
  const auto bytes = source.Read(from, 300);
  ASSERT_EQ(bytes.size(), 300u);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.begin() + from));
  EXPECT_EQ(source.BytesRead(), vxa::kHeadPageSize + 200) << "the head's last page, the rest";
}

// A file in memory whose reads are counted, and which may end early (a file cut while read).
class CountedSource final : public vxa::Source {
 public:
  // Size() reports the whole vector, while reads stop at readable, which may be smaller.
  CountedSource(const std::vector<std::uint8_t>& bytes, std::size_t readable)
      : Source(bytes.size()), bytes_(bytes), readable_(readable) {}
  int calls = 0;

 private:
  // Returns 0 from readable on and shortens reads that cross it, so callers see a file shorter
  // than its size.
  std::size_t ReadRaw(std::uint64_t offset, std::uint8_t* target, std::size_t count) override {
    ++calls;
    if (offset >= readable_) return 0;
    count = std::min<std::size_t>(count, readable_ - static_cast<std::size_t>(offset));
    std::memcpy(target, bytes_.data() + offset, count);
    return count;
  }
  // Held by reference: the vector must outlive the source.
  const std::vector<std::uint8_t>& bytes_;
  std::size_t readable_;
};

// Byte i is i * 7 + i / 251 cut to 8 bits, so a read at a wrong offset shows up in the
// comparisons.
std::vector<std::uint8_t> Numbered(std::size_t size) {
  std::vector<std::uint8_t> file(size);
  for (std::size_t i = 0; i < file.size(); ++i)
    file[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return file;
}

// The head is read a page at a time as it is touched, each run of missing pages in one call,
// and what it handed out stays in place while more of it is read.
TEST(Source, ReadsTheHeadOnlyWhereItIsTouched) {
  // Three heads long, so reads beyond the head are possible.
  const std::vector<std::uint8_t> file = Numbered(vxa::kHeadSize * 3);
  CountedSource source(file, file.size());
  // Twelve bytes touch only the first page, so exactly one page is read.
  const vxa::Bytes signature = source.Prefix(12);
  ASSERT_EQ(signature.size(), 12u);
  EXPECT_EQ(source.BytesRead(), vxa::kHeadPageSize);
  const std::uint8_t* const start = signature.data();

  // A read in the fourth page, then one across the second to the fifth: the second and third in
  // one call, the fourth already there, the fifth in another.
  const std::size_t page = vxa::kHeadPageSize;
  // A read in the fourth page fetches that page alone: two pages read in all.
  EXPECT_EQ(source.Read(3 * page + 10, 20).size(), 20u);
  EXPECT_EQ(source.BytesRead(), 2 * page);
  // Bytes page + 5 to 4 * page + 5 span the second to the fifth page: the second and third come in
  // one call, the fourth is held, the fifth takes another call, four calls in all.
  const std::vector<std::uint8_t> across = source.Read(page + 5, 3 * page);
  ASSERT_EQ(across.size(), 3 * page);
  EXPECT_TRUE(std::equal(across.begin(), across.end(), file.begin() + page + 5));
  EXPECT_EQ(source.BytesRead(), 5 * page);
  EXPECT_EQ(source.calls, 4);

  const vxa::Bytes head = source.Head();
  ASSERT_EQ(head.size(), vxa::kHeadSize);
  // Head returns the same buffer that Prefix handed out, so earlier views stay valid while later
  // pages are filled in.
  EXPECT_EQ(head.data(), start);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), file.begin()));
  EXPECT_EQ(source.BytesRead(), vxa::kHeadSize) << "no page twice";
  EXPECT_EQ(source.calls, 5) << "the pages after the fifth in one call";
}

// A file shorter than its size said (cut while read): the head ends where the reads stop.
TEST(Source, AHeadCutShortEndsWhereTheFileDoes) {
  const std::vector<std::uint8_t> file = Numbered(vxa::kHeadSize);
  // Two pages and 100 bytes, less than a head.
  const std::size_t readable = 2 * vxa::kHeadPageSize + 100;
  CountedSource source(file, readable);
  EXPECT_EQ(source.Prefix(10).size(), 10u);
  EXPECT_EQ(source.Head().size(), readable);
  // Ten bytes are left from readable - 10, so a 50-byte read gives 10.
  EXPECT_EQ(source.Read(readable - 10, 50).size(), 10u);
  EXPECT_TRUE(source.Read(readable + 10, 5).empty());
  EXPECT_EQ(source.Prefix(vxa::kHeadSize).size(), readable);
}

// UINT64_MAX with SIZE_MAX checks that offset plus count does not overflow; a file smaller than
// the head never reaches the cap.
TEST(Source, ReadsAtAndPastTheEndGiveWhatIsThere) {
  const std::vector<std::uint8_t> file(100, 1);
  vxa::MemorySource source(file);
  EXPECT_EQ(source.Head().size(), 100u);
  EXPECT_EQ(source.Read(90, 50).size(), 10u);
  EXPECT_TRUE(source.Read(100, 1).empty());
  EXPECT_TRUE(source.Read(UINT64_MAX, SIZE_MAX).empty());
  EXPECT_FALSE(source.CapReached());
}

// A scratch folder of the test's own, removed afterwards.
class ScratchFolder {
 public:
  // The name mixes a function's address with the time, so two runs are unlikely to share a folder.
  ScratchFolder()
      : path_(std::filesystem::temp_directory_path() / ("vx-source-" + std::to_string(Salt()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    // The error_code form keeps remove_all from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  static std::uintptr_t Salt() {
    return reinterpret_cast<std::uintptr_t>(&Salt) ^
           static_cast<std::uintptr_t>(std::time(nullptr));
  }
  std::filesystem::path path_;
};

TEST(FileSource, ReadsARegularFileAnywhereInIt) {
  ScratchFolder scratch;
  const auto path = scratch.Path() / "bytes.bin";
  // Five thousand bytes past the head, so the tail read below lies outside the head.
  std::vector<std::uint8_t> bytes(vxa::kHeadSize + 5000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 253);
  // The temporary stream closes at the end of the statement, so the bytes are on disk before
  // OpenFileSource.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));

  const auto source = vxa::OpenFileSource(path.string());
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->Size(), bytes.size());
  // Asking 4000 bytes 3000 before the end gives the 3000 that exist.
  const auto tail = source->Read(bytes.size() - 3000, 4000);
  ASSERT_EQ(tail.size(), 3000u);
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - 3000));
}

TEST(FileSource, RefusesWhatIsNotARegularFile) {
  ScratchFolder scratch;
  EXPECT_EQ(vxa::OpenFileSource((scratch.Path() / "missing.bin").string()), nullptr);
  EXPECT_EQ(vxa::OpenFileSource(scratch.Path().string()), nullptr) << "a folder";
#if !defined(_WIN32)
  // A FIFO with no writer: opening it must neither block nor succeed.
  const auto fifo = scratch.Path() / "pipe";
  // With no writer, an open that waited for one would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(vxa::OpenFileSource(fifo.string()), nullptr);
#endif
}

}  // namespace
