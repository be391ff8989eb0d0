// zlib-wrapped deflate data (PNG's compressed chunks) inflated into a buffer of capped size, so a
// small chunk that expands without end stops at the cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ByteReader.h"

namespace vxa {

struct Inflated {
  std::vector<std::uint8_t> bytes;  // at most the cap
  bool complete = false;            // the stream ended well within the cap
};

// Inflates a zlib stream into at most `cap` bytes. Corrupt or cut data gives what was inflated
// before the fault, not complete.
Inflated InflateCapped(Bytes zlibData, std::size_t cap);

}  // namespace vxa
