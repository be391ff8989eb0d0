// Vorbis comments (vendor string, then "KEY=value" fields in UTF-8): the tags of FLAC files and of
// Vorbis, Opus, FLAC and Theora streams in Ogg.
#pragma once

#include <string>
#include <string_view>

#include "core/ByteReader.h"
#include "metadata/AudioTags.h"

namespace vxa {

// Reads the comment block at the start of `bytes` (the packet after its codec's prefix) into
// `tags`. The vendor string stands in for the encoder when no ENCODER field names one. A block
// cut short keeps the fields before the cut; returns false when not even the vendor is there.
bool ReadVorbisComment(Bytes bytes, AudioTags& tags);

// The value of the first field of `key` (upper case) in the comment block, or "" (FLAC's
// WAVEFORMATEXTENSIBLE_CHANNEL_MASK, which describes the stream rather than tags it).
std::string VorbisCommentValue(Bytes bytes, std::string_view key);

}  // namespace vxa
