// Boxes of the ISO base media file format (MP4, M4A, MOV, 3GP, HEIF, CR3, JPEG XL's container,
// JPEG 2000's JP2): header reading, and bounded walks over the boxes of a span held in memory or
// of a span of the file. Every family whose files are made of these boxes walks them here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ByteReader.h"
#include "core/Source.h"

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

// The longest box header: 32-bit size, type, 64-bit size, a uuid box's extended type.
constexpr std::size_t kMaxBoxHeaderSize = 32;
constexpr std::size_t kUserTypeSize = 16;

struct BoxHeader {
  std::uint32_t type = 0;
  std::uint64_t size = 0;        // the whole box, header included; 0 = to the end of its span
  std::uint32_t headerSize = 0;  // 8, 16 with a 64-bit size, 16 more for a uuid's extended type
  std::array<std::uint8_t, kUserTypeSize> userType{};  // a uuid box's extended type
  bool IsUuid(const std::array<std::uint8_t, kUserTypeSize>& uuid) const;
};

// Reads a box header: a 32-bit size and the type, then a 64-bit size when the first is 1, then
// a uuid box's extended type. False when the header is cut off or its size is smaller than the
// header itself.
bool ReadBoxHeader(ByteReader& reader, BoxHeader& header);
// The same for the box at `offset` of the file, `left` bytes of its span from there: 16 bytes
// read, and a uuid box's extended type after them only for a uuid box.
bool ReadBoxHeaderAt(Source& source, std::uint64_t offset, std::uint64_t left, BoxHeader& header);

// A box of a span of the file: where its header starts, where its payload (after the whole
// header) starts, and where it ends, cut at the end of the span.
struct FileBox {
  BoxHeader header;
  std::uint64_t start = 0;
  std::uint64_t payload = 0;
  std::uint64_t end = 0;
  std::uint32_t Type() const { return header.type; }
  std::uint64_t PayloadSize() const { return end - payload; }
};

// The boxes of a span of the file, in file order, each header read from the file as the walk
// reaches it. A box of size 0 runs to the span's end; a box that claims to run past it is given
// cut there and ends the walk (Broken), as does a header that is cut off or invalid. Fewer than
// 8 bytes left is a clean end: padding some writers leave. The caller bounds the count.
class FileBoxWalk {
 public:
  FileBoxWalk(Source& source, std::uint64_t start, std::uint64_t end)
      : source_(source), position_(start), end_(end) {}
  // The next box; false at the end or at a malformed header.
  bool Next(FileBox& box);
  // True when the walk stopped at a malformed header or a box cut by the span's end.
  bool Broken() const { return broken_; }

 private:
  Source& source_;
  std::uint64_t position_;
  std::uint64_t end_;
  bool broken_ = false;
  bool done_ = false;
};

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
