// ID3 tags: ID3v2 (versions 2.2 to 2.4) at the start of MP3 files and in the id3 chunks of WAVE
// and AIFF files, and ID3v1 in the last 128 bytes of MP3 files.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/ByteReader.h"
#include "core/Source.h"
#include "metadata/AudioTags.h"

namespace vxa {

inline constexpr std::size_t kId3v2HeaderSize = 10;
inline constexpr std::size_t kId3v1Size = 128;

// Total size of the ID3v2 tag whose header starts `bytes` (header, frames, padding and footer),
// or 0 when `bytes` does not start with a valid ID3v2 header.
std::uint64_t Id3v2TagSize(Bytes bytes);

// Some files carry several ID3v2 tags one after the other.
inline constexpr std::size_t kMaxLeadingId3v2Tags = 4;

// Reads the ID3v2 tag at `offset` of `source`, looking no further than `limit` bytes from there
// (an id3 chunk's size, or the rest of the file). Returns the tag's declared total size, which
// may reach past `limit` in a damaged file, or 0 when there is no tag at `offset`.
std::uint64_t ReadId3v2(Source& source, std::uint64_t offset, std::uint64_t limit, AudioTags& tags);

// Reads an ID3v1 tag (128 bytes starting "TAG"); false when it is not one.
bool ReadId3v1(Bytes bytes, AudioTags& tags);

// The name of an ID3v1 genre number (the original list and its common extension), or empty.
std::string_view Id3GenreName(unsigned number);

}  // namespace vxa
