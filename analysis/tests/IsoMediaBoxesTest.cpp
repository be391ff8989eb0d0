// The walk of ISO boxes over a span of the file that ISO media, HEIF, CR3, JPEG XL and JPEG 2000
// share: each header form, and where a cut or malformed box ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "formats/isobmff/IsoMediaBoxes.h"

namespace {

// One box as the walk yielded it: its type as text, and the file offsets where its payload begins
// and where the box ends. The defaulted == lets EXPECT_EQ compare whole vectors of them.
struct Found {
  std::string type;
  std::uint64_t payload;
  std::uint64_t end;
  bool operator==(const Found&) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so a failed comparison prints each box
// as "type payload..end" rather than as raw bytes.
void PrintTo(const Found& found, std::ostream* out) {
  *out << found.type << " " << found.payload << ".." << found.end;
}

// Builds an 8-byte box header: the size big-endian, then the four-character type. Box32(12,
// "free") gives 00 00 00 0C followed by "free".
std::string Box32(std::uint32_t size, const std::string& type) {
  std::string box;
  for (int shift = 24; shift >= 0; shift -= 8) box += static_cast<char>((size >> shift) & 0xFF);
  return box + type;
}

// The eight big-endian bytes of a 64-bit size, which follows a 32-bit size of 1.
std::string U64(std::uint64_t value) {
  std::string bytes;
  for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
  return bytes;
}

// Sixteen bytes of extended type. They follow a 'uuid' header and count as part of the header.
const std::string kUserType = "0123456789ABCDEF";

// Each case holds a span, the boxes expected from it and whether the walk ends broken. In "64-bit
// size" the mdat header is 8 + 8 bytes, so its payload starts at 16 and its size of 20 ends it at
// 20. In the cut case the mdat claims 100 bytes of a 28-byte span and is yielded ending at 28.
TEST(IsoBoxWalk, ReadsEachHeaderFormAndStopsAtWhatCannotBeABox) {
  const struct {
    const char* what;
    std::string span;
    std::vector<Found> boxes;
    bool broken;
  } cases[] = {
      {"32-bit sizes",
       Box32(12, "free") + "abcd" + Box32(8, "mdat"),
       {{"free", 8, 12}, {"mdat", 20, 20}},
       false},
      {"64-bit size",
       Box32(1, "mdat") + U64(20) + "abcd" + Box32(8, "free"),
       {{"mdat", 16, 20}, {"free", 28, 28}},
       false},
      {"size 0 runs to the span's end",
       Box32(8, "ftyp") + Box32(0, "mdat") + "abcdef",
       {{"ftyp", 8, 8}, {"mdat", 16, 22}},
       false},
      {"uuid's extended type is header",
       Box32(28, "uuid") + kUserType + "abcd",
       {{"uuid", 24, 28}},
       false},
      {"padding under a header ends cleanly", Box32(8, "free") + "abc", {{"free", 8, 8}}, false},
      {"a box past the span is cut and ends the walk",
       Box32(8, "free") + Box32(100, "mdat") + "abcd" + Box32(8, "free"),
       {{"free", 8, 8}, {"mdat", 16, 28}},
       true},
      {"a size under the header", Box32(4, "free") + "abcdefgh", {}, true},
      {"a 64-bit size under its header", Box32(1, "free") + U64(12) + "abcd", {}, true},
      {"a 64-bit size cut off", Box32(1, "free") + "abc", {}, true},
      {"a uuid too small for its extended type", Box32(20, "uuid") + kUserType, {}, true},
  };
  for (const auto& c : cases) {
    const vxa::Bytes bytes(reinterpret_cast<const std::uint8_t*>(c.span.data()), c.span.size());
    vxa::MemorySource source(bytes);
    vxa::iso::FileBoxWalk walk(source, 0, source.Size());
    std::vector<Found> found;
    // Next returns false once no further box can be read, whether the span ended cleanly or not;
    // Broken tells the two apart.
    for (vxa::iso::FileBox box; walk.Next(box);)
      found.push_back({vxa::iso::TypeText(box.Type()), box.payload, box.end});
    EXPECT_EQ(found, c.boxes) << c.what;
    EXPECT_EQ(walk.Broken(), c.broken) << c.what;
  }
}

TEST(IsoBoxWalk, WalksTheChildrenOfABoxWithinItsSpan) {
  // The moov's size of 32 covers its own header, the empty trak at 8..16 and the size-0 udta whose
  // header starts at 16. The free box at 32 lies outside it.
  const std::string file =
      Box32(32, "moov") + Box32(8, "trak") + Box32(0, "udta") + "abcdefgh" + Box32(8, "free");
  const vxa::Bytes bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  vxa::MemorySource source(bytes);
  vxa::iso::FileBoxWalk top(source, 0, source.Size());
  vxa::iso::FileBox moov;
  ASSERT_TRUE(top.Next(moov));
  // The child walk covers only the moov's payload, offsets 8 to 32.
  vxa::iso::FileBoxWalk children(source, moov.payload, moov.end);
  std::vector<Found> found;
  for (vxa::iso::FileBox box; children.Next(box);)
    found.push_back({vxa::iso::TypeText(box.Type()), box.payload, box.end});
  // The size-0 child runs to its parent's end, not the file's.
  EXPECT_EQ(found, (std::vector<Found>{{"trak", 16, 16}, {"udta", 24, 32}}));
  vxa::iso::FileBox uuid;
  const std::string uuidBox = Box32(24, "uuid") + kUserType;
  vxa::MemorySource uuidSource(
      vxa::Bytes(reinterpret_cast<const std::uint8_t*>(uuidBox.data()), uuidBox.size()));
  vxa::iso::FileBoxWalk uuidWalk(uuidSource, 0, uuidSource.Size());
  ASSERT_TRUE(uuidWalk.Next(uuid));
  std::array<std::uint8_t, vxa::iso::kUserTypeSize> expected{};
  std::copy(kUserType.begin(), kUserType.end(), expected.begin());
  EXPECT_TRUE(uuid.header.IsUuid(expected));
  // Flipping one bit of the last byte must make the comparison fail, so the comparison reaches the
  // sixteenth byte.
  expected[15] ^= 1;
  EXPECT_FALSE(uuid.header.IsUuid(expected));
}

}  // namespace
