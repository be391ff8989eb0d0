#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ByteReader.h"
#include "Source.h"

namespace {

using vxa::ByteReader;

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
      {"sub reader bounded", [](ByteReader& r) { ByteReader s = r.Sub(3); s.U32BE(); }, false, 3},
      {"sub reader too long", [](ByteReader& r) { r.Sub(9); }, true, 8},
  };
  for (const auto& c : cases) {
    ByteReader reader(bytes);
    c.act(reader);
    EXPECT_EQ(reader.Failed(), c.failed) << c.what;
    EXPECT_EQ(reader.Position(), c.position) << c.what;
  }
}

TEST(Source, NeverReadsMoreThanTheBudgetWhateverIsAskedFor) {
  const std::vector<std::uint8_t> file(3u << 20, 0x5A);
  vxa::MemorySource source(file);
  EXPECT_EQ(source.Head().size(), vxa::kHeadSize);
  EXPECT_EQ(source.Read(100, 1000).size(), 1000u) << "inside the head";
  EXPECT_EQ(source.BytesRead(), vxa::kHeadSize) << "the head is read once";

  const auto tail = source.Read(file.size() - 4096, 4096);
  EXPECT_EQ(tail.size(), 4096u);
  const auto big = source.Read(1u << 20, 2u << 20);
  EXPECT_EQ(big.size(), vxa::kReadBudget - vxa::kHeadSize - 4096);
  EXPECT_TRUE(source.BudgetExhausted());
  EXPECT_TRUE(source.Read(5u << 19, 16).empty());
  EXPECT_EQ(source.BytesRead(), vxa::kReadBudget);
}

TEST(Source, ReadsAtAndPastTheEndGiveWhatIsThere) {
  const std::vector<std::uint8_t> file(100, 1);
  vxa::MemorySource source(file);
  EXPECT_EQ(source.Head().size(), 100u);
  EXPECT_EQ(source.Read(90, 50).size(), 10u);
  EXPECT_TRUE(source.Read(100, 1).empty());
  EXPECT_TRUE(source.Read(UINT64_MAX, SIZE_MAX).empty());
  EXPECT_FALSE(source.BudgetExhausted());
}

}  // namespace
