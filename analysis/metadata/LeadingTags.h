// The tags that audio files may start with before their own first bytes: ID3v2 tags (several,
// one after the other, as taggers leave them) and an APEv2 tag with its header.
#pragma once

#include <cstdint>

#include "core/ByteReader.h"
#include "core/Source.h"
#include "metadata/AudioTags.h"

namespace vxa {

// The bytes the leading tags take, from their headers alone; 0 when the file starts with none.
// A damaged size may reach past the end of the file.
std::uint64_t LeadingTagsSize(Source& source);

// Reads the leading tags into `tags`, the first of each field kept; returns the bytes they take,
// as LeadingTagsSize gives them.
std::uint64_t ReadLeadingTags(Source& source, AudioTags& tags);

}  // namespace vxa
