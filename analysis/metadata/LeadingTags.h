// The tags that audio files may start with before their own first bytes: ID3v2 tags (several,
// one after the other, as taggers leave them) and an APEv2 tag with its header.
#pragma once

#include <cstdint>

#include "core/ByteReader.h"
#include "core/Source.h"

namespace vxa {

// The bytes the leading tags take, from their headers alone; 0 when the file starts with none.
// A damaged size may reach past the end of the file.
std::uint64_t LeadingTagsSize(Source& source);
// The same from the file's head, for the tags whose headers it holds.
std::uint64_t LeadingTagsSize(Bytes head);

// The size of the APEv2 tag whose header starts `bytes` (header, items and footer), or 0 when
// `bytes` does not start with one.
std::uint64_t ApeTagSizeFromHeader(Bytes bytes);

}  // namespace vxa
