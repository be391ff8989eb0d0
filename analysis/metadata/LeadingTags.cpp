#include "metadata/LeadingTags.h"

#include <algorithm>

#include "metadata/ApeTag.h"
#include "metadata/Id3.h"

namespace vxa {

namespace {

// Tags of either kind, one after the other, before the audio: more than this is no tagger's.
constexpr std::size_t kMaxLeadingTags = kMaxLeadingId3v2Tags + 1;

// The size of the tag that starts `bytes`, either kind, or 0.
std::uint64_t TagSize(Bytes bytes) {
  if (const std::uint64_t id3 = Id3v2TagSize(bytes)) return id3;
  return ApeTagSizeFromHeader(bytes);
}

}  // namespace

std::uint64_t LeadingTagsSize(Source& source) {
  std::uint64_t size = 0;
  for (std::size_t n = 0; n < kMaxLeadingTags; ++n) {
    const std::uint64_t tag = TagSize(source.Read(size, kApeTagFooterSize));
    if (tag == 0) break;
    size += tag;
  }
  return size;
}

std::uint64_t ReadLeadingTags(Source& source, AudioTags& tags) {
  const std::uint64_t leadingSize = std::min(LeadingTagsSize(source), source.Size());
  std::uint64_t at = 0;
  for (std::size_t n = 0; n < kMaxLeadingTags && at < leadingSize; ++n) {
    std::uint64_t size = ReadId3v2(source, at, leadingSize - at, tags);
    if (size == 0) size = ReadApeTagAt(source, at, tags);
    if (size == 0) break;
    at += size;
  }
  return leadingSize;
}

}  // namespace vxa
