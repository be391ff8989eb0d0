#include "metadata/LeadingTags.h"

#include "core/Signature.h"
#include "metadata/Id3.h"

namespace vxa {

namespace {

constexpr std::size_t kApeHeaderSize = 32;
// Tags of either kind, one after the other, before the audio: more than this is no tagger's.
constexpr std::size_t kMaxLeadingTags = kMaxLeadingId3v2Tags + 1;
constexpr std::uint32_t kApeIsHeader = 1u << 29;

// The size of the tag that starts `bytes`, either kind, or 0.
std::uint64_t TagSize(Bytes bytes) {
  if (const std::uint64_t id3 = Id3v2TagSize(bytes)) return id3;
  return ApeTagSizeFromHeader(bytes);
}

template <typename ReadHeader>
std::uint64_t SumOfTags(ReadHeader read) {
  std::uint64_t size = 0;
  for (std::size_t n = 0; n < kMaxLeadingTags; ++n) {
    const std::uint64_t tag = TagSize(read(size));
    if (tag == 0) break;
    size += tag;
  }
  return size;
}

}  // namespace

std::uint64_t ApeTagSizeFromHeader(Bytes bytes) {
  if (bytes.size() < kApeHeaderSize || !HasAt(bytes, 0, "APETAGEX")) return 0;
  ByteReader reader(bytes.subspan(8, 16));
  const std::uint32_t version = reader.U32LE();
  const std::uint32_t size = reader.U32LE();  // items and footer
  reader.Skip(4);                             // item count
  const std::uint32_t flags = reader.U32LE();
  if ((version != 1000 && version != 2000) || (flags & kApeIsHeader) == 0) return 0;
  return kApeHeaderSize + static_cast<std::uint64_t>(size);
}

std::uint64_t LeadingTagsSize(Source& source) {
  return SumOfTags([&](std::uint64_t at) { return source.Read(at, kApeHeaderSize); });
}

std::uint64_t LeadingTagsSize(Bytes head) {
  return SumOfTags([&](std::uint64_t at) {
    return at < head.size() ? head.subspan(static_cast<std::size_t>(at)) : Bytes();
  });
}

}  // namespace vxa
