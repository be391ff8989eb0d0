// Boxes of the ISO base media file format (MP4, M4A, MOV, 3GP): header reading and a bounded
// walk over the children of a box held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ByteReader.h"

namespace vxa::iso {

// A box type as the big-endian number of its four characters.
constexpr std::uint32_t Type(const char (&name)[5]) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[3]));
}

// The four characters of a type, as stored (Latin-1 bytes such as the (c) of iTunes tags
// become UTF-8).
std::string TypeText(std::uint32_t type);

// The type with trailing spaces dropped ("qt  " -> "qt"), empty when it holds no printable text.
std::string BrandText(std::uint32_t type);

struct BoxHeader {
  std::uint32_t type = 0;
  std::uint64_t size = 0;        // the whole box, header included; 0 = up to the end
  std::uint32_t headerSize = 0;  // 8, or 16 with a 64-bit size
};

// Reads a box header: a 32-bit size and the type, then a 64-bit size when the first is 1.
// False when the header is cut off or its size is smaller than the header itself.
bool ReadBoxHeader(ByteReader& reader, BoxHeader& header);

// Child boxes of a payload held in memory, in file order. A box whose size runs past the end of
// the payload (a truncated file) gives what remains of it; a malformed header ends the walk.
class BoxWalk {
 public:
  explicit BoxWalk(Bytes payload) : reader_(payload) {}
  // The next child: its type and payload. False at the end or at a malformed header.
  bool Next(std::uint32_t& type, ByteReader& payload);
  // True when the walk stopped at a malformed header or a truncated box, not at a clean end.
  bool Broken() const { return broken_; }

 private:
  ByteReader reader_;
  bool broken_ = false;
  bool done_ = false;
};

// The payload of a full box after its version and flags.
struct FullBox {
  std::uint8_t version = 0;
  std::uint32_t flags = 0;
};
FullBox ReadFullBox(ByteReader& reader);

}  // namespace vxa::iso
