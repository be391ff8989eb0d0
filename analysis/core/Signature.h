// Signature tests on a file's first bytes.
#pragma once

#include <cstring>
#include <string_view>

#include "core/ByteReader.h"

namespace vxa {

// True when `head` holds `signature` at `offset`.
inline bool HasAt(Bytes head, std::size_t offset, std::string_view signature) {
  return head.size() >= offset && head.size() - offset >= signature.size() &&
         std::memcmp(head.data() + offset, signature.data(), signature.size()) == 0;
}

}  // namespace vxa
