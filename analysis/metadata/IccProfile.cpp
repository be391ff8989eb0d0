#include "metadata/IccProfile.h"

#include <algorithm>
#include <vector>

#include "core/TextCodec.h"

namespace vxa {

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kSignatureOffset = 36;  // "acsp"
constexpr std::size_t kTagEntrySize = 12;
// Real profiles hold a few dozen tags; the count field allows four billion.
constexpr std::size_t kMaxTags = 1024;
// A description in forty languages fits in a few KB; a bigger tag is not a description.
constexpr std::uint64_t kMaxDescriptionTagSize = 64u << 10;
constexpr std::size_t kMlucRecordSize = 12;

// textDescriptionType (v2): a counted ASCII string, then Unicode and Script Code forms unused here.
std::string ReadTextDescription(ByteReader tag) {
  tag.Skip(8);  // type signature, reserved
  const std::uint32_t count = tag.U32BE();
  if (tag.Failed() || tag.Remaining() < count) return {};
  return TrimTrailingSpaces(CleanUtf8(tag.Take(count)));
}

// multiLocalizedUnicodeType (v4): records of language, country, length and offset of UTF-16BE text.
std::string ReadMultiLocalized(Bytes tagBytes) {
  ByteReader tag(tagBytes);
  tag.Skip(8);
  const std::uint32_t records = tag.U32BE();
  const std::uint32_t recordSize = tag.U32BE();
  if (tag.Failed() || recordSize < kMlucRecordSize || records == 0) return {};
  const std::size_t available = tag.Remaining() / recordSize;
  const std::size_t count = std::min<std::size_t>(records, available);
  std::size_t chosen = count;  // none yet
  int chosenRank = 0;
  for (std::size_t i = 0; i < count; ++i) {
    ByteReader record = tag.Sub(recordSize);
    const std::string_view language = record.Text(2);
    const std::string_view country = record.Text(2);
    const int rank = language == "en" ? (country == "US" ? 3 : 2) : 1;
    if (rank > chosenRank) {
      chosen = i;
      chosenRank = rank;
    }
  }
  if (chosen == count) return {};
  ByteReader record(tagBytes.subspan(16 + chosen * recordSize, kMlucRecordSize));
  record.Skip(4);
  const std::uint32_t length = record.U32BE();
  const std::uint32_t offset = record.U32BE();
  if (record.Failed() || offset > tagBytes.size() || tagBytes.size() - offset < length) return {};
  return TrimTrailingSpaces(Utf16BytesToUtf8(tagBytes.subspan(offset, length), true));
}

// textType: ASCII up to the end of the tag (some v2 profiles use it for the description).
std::string ReadText(Bytes tagBytes) {
  ByteReader tag(tagBytes);
  tag.Skip(8);
  if (tag.Failed()) return {};
  return TrimTrailingSpaces(CleanUtf8(tag.Rest()));
}

std::string ReadDescriptionTag(Bytes tagBytes) {
  ByteReader tag(tagBytes);
  const std::string_view type = tag.Text(4);
  if (type == "desc") return ReadTextDescription(ByteReader(tagBytes));
  if (type == "mluc") return ReadMultiLocalized(tagBytes);
  if (type == "text") return ReadText(tagBytes);
  return {};
}

}  // namespace

std::string ReadIccDescription(Source& source, std::uint64_t offset, std::uint64_t length) {
  if (length < kHeaderSize + 4) return {};
  const std::vector<std::uint8_t> header = source.Read(offset, kHeaderSize + 4);
  ByteReader reader(header);
  reader.Skip(kSignatureOffset);
  if (reader.Text(4) != "acsp") return {};
  reader.Seek(kHeaderSize);
  const std::uint32_t declared = reader.U32BE();
  if (reader.Failed()) return {};
  const std::uint64_t tableRoom = (length - kHeaderSize - 4) / kTagEntrySize;
  const std::size_t tags =
      static_cast<std::size_t>(std::min<std::uint64_t>({declared, kMaxTags, tableRoom}));
  const std::vector<std::uint8_t> table =
      source.Read(offset + kHeaderSize + 4, tags * kTagEntrySize);
  ByteReader entries(table);
  for (std::size_t i = 0; i < tags; ++i) {
    const std::string_view signature = entries.Text(4);
    const std::uint32_t tagOffset = entries.U32BE();
    const std::uint32_t tagSize = entries.U32BE();
    if (entries.Failed()) return {};
    if (signature != "desc") continue;
    if (tagOffset > length || length - tagOffset < tagSize || tagSize > kMaxDescriptionTagSize)
      return {};
    const std::vector<std::uint8_t> tag = source.Read(offset + tagOffset, tagSize);
    return ReadDescriptionTag(tag);
  }
  return {};
}

std::string ReadIccDescription(Bytes profile) {
  MemorySource source(profile);
  return ReadIccDescription(source, 0, profile.size());
}

}  // namespace vxa
