// Start codes, the 00 00 01 prefix that MPEG video, MPEG-4 Visual, H.264 and HEVC byte streams
// and the MPEG system layer put before each unit: the one search they all use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/ByteReader.h"

namespace vxa::codec {

// Where the next 00 00 01 at or after `from` begins, or the stream's size when none does. The
// search runs on the 01s (memchr), so long runs of zeros or of slice data cost little.
inline std::size_t NextStartCodePrefix(Bytes stream, std::size_t from) {
  for (std::size_t one = from + 2; one < stream.size(); ++one) {
    const void* found = std::memchr(stream.data() + one, 1, stream.size() - one);
    if (found == nullptr) break;
    one = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - stream.data());
    if (stream[one - 1] == 0 && stream[one - 2] == 0) return one - 2;
  }
  return stream.size();
}

// True when a whole start code, the prefix and the code byte after it, begins at `at`.
inline bool StartCodeAt(Bytes stream, std::size_t at) {
  return at <= stream.size() && stream.size() - at >= 4 && stream[at] == 0 && stream[at + 1] == 0 &&
         stream[at + 2] == 1;
}

// Where the next whole start code at or after `from` begins, or the stream's size: a prefix in
// the last three bytes has no code byte, and the first prefix found is the only candidate.
inline std::size_t NextStartCode(Bytes stream, std::size_t from) {
  const std::size_t at = NextStartCodePrefix(stream, from);
  return StartCodeAt(stream, at) ? at : stream.size();
}

}  // namespace vxa::codec
