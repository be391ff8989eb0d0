/*
 * Reads the headers of ISO base media boxes and walks sibling boxes, either in a span of the file
 * or in a payload already in memory. ReadBoxHeader decodes the size, type, optional 64-bit size
 * and a uuid box's extended type. ReadBoxHeaderAt fetches those header bytes from the file. Each
 * walk keeps its own position, and once its done flag is set every later Next returns false.
 */
#include "formats/isobmff/IsoMediaBoxes.h"

#include <algorithm>
#include <vector>

#include "core/TextCodec.h"

namespace vxa::iso {

std::string TypeText(std::uint32_t type) {
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(type >> 24), static_cast<std::uint8_t>(type >> 16),
      static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type)};
  std::string text;
  for (std::uint8_t byte : bytes) {
    // A type is four bytes, not a string: a zero byte is kept visible rather than ending it.
    if (byte < 0x20 || byte == 0x7F) return text + "?";
    text += Latin1ToUtf8(Bytes(&byte, 1));
  }
  return text;
}

std::string BrandText(std::uint32_t type) {
  std::string text = TypeText(type);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.find('?') != std::string::npos) return {};
  return text;
}

bool ReadBoxHeader(ByteReader& reader, BoxHeader& header) {
  if (!reader.Has(8)) return false;
  const std::uint32_t size = reader.U32BE();
  header.type = reader.U32BE();
  header.headerSize = 8;
  header.size = size;
  // A 32-bit size of 1 means a 64-bit size follows, so headerSize becomes 16, or 32 once a uuid
  // box's extended type is added.
  if (size == 1) {
    if (!reader.Has(8)) return false;
    header.size = reader.U64BE();
    header.headerSize = 16;
  }
  if (header.type == Type("uuid")) {
    if (!reader.Has(kUserTypeSize)) return false;
    for (std::uint8_t& byte : header.userType) byte = reader.U8();
    header.headerSize += kUserTypeSize;
  }
  // Size 0 (to the span's end) passes, but a box claiming 4 bytes with an 8-byte header fails.
  return header.size == 0 || header.size >= header.headerSize;
}

bool ReadBoxHeaderAt(Source& source, std::uint64_t offset, std::uint64_t left, BoxHeader& header) {
  constexpr std::size_t kSizedHeaderSize = 16;  // 32-bit size, type, 64-bit size
  const auto read = [&](std::size_t most) {
    return source.Read(offset, static_cast<std::size_t>(std::min<std::uint64_t>(most, left)));
  };
  // Up to 16 bytes, capped by left, hold any header but a uuid box's. A uuid type at bytes 4 to 7
  // rereads up to 32 so the extended type is included.
  std::vector<std::uint8_t> bytes = read(kSizedHeaderSize);
  if (bytes.size() >= 8 && ByteReader(Bytes(bytes).subspan(4)).U32BE() == Type("uuid"))
    bytes = read(kMaxBoxHeaderSize);
  ByteReader reader(bytes);
  return ReadBoxHeader(reader, header);
}

bool BoxHeader::IsUuid(const std::array<std::uint8_t, kUserTypeSize>& uuid) const {
  return type == Type("uuid") && userType == uuid;
}

bool FileBoxWalk::Next(FileBox& box) {
  if (done_ || position_ >= end_ || end_ - position_ < 8) {
    done_ = true;
    return false;
  }
  const std::uint64_t left = end_ - position_;
  BoxHeader header;
  if (!ReadBoxHeaderAt(source_, position_, left, header)) {
    broken_ = done_ = true;
    return false;
  }
  // A box cut at the span's end is still returned once and then ends the walk. For example,
  // position 100, end 150 and size 80 give a box ending at 150.
  std::uint64_t size = header.size == 0 ? left : header.size;
  if (size > left) {
    size = left;
    broken_ = done_ = true;
  }
  if (size < header.headerSize) {
    broken_ = done_ = true;
    return false;
  }
  box.header = header;
  box.start = position_;
  box.payload = position_ + header.headerSize;
  box.end = position_ + size;
  position_ = box.end;
  return true;
}

bool BoxWalk::Next(std::uint32_t& type, ByteReader& payload) {
  if (done_ || reader_.AtEnd()) return false;
  // Fewer than 8 bytes left: padding some writers leave at the end of a container.
  if (!reader_.Has(8)) {
    done_ = true;
    return false;
  }
  BoxHeader header;
  if (!ReadBoxHeader(reader_, header)) {
    broken_ = done_ = true;
    return false;
  }
  const std::uint64_t remaining = reader_.Remaining();
  // The payload excludes the header, so size 24 with an 8-byte header gives 16 bytes.
  std::uint64_t length = header.size == 0 ? remaining : header.size - header.headerSize;
  if (remaining < length) {
    broken_ = done_ = true;
    length = remaining;
  }
  type = header.type;
  payload = reader_.Sub(static_cast<std::size_t>(length));
  return true;
}

FullBox ReadFullBox(ByteReader& reader) {
  FullBox box;
  box.version = reader.U8();
  box.flags = reader.U24BE();
  return box;
}

}  // namespace vxa::iso
