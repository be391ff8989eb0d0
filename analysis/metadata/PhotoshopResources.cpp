#include "metadata/PhotoshopResources.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/ByteReader.h"

namespace vxa {

namespace {

// A block's header: signature, identifier, a Pascal name of up to 255 bytes padded to an even
// length, and the data's length.
constexpr std::size_t kMinHeaderSize = 4 + 2 + 2 + 4;
constexpr std::size_t kMaxHeaderSize = 4 + 2 + 256 + 4;

bool IsSignature(std::string_view signature) {
  return signature == "8BIM" || signature == "MeSa" || signature == "PHUT" || signature == "AgHg" ||
         signature == "DCSR";
}

}  // namespace

void WalkPhotoshopResources(Source& source, std::uint64_t start, std::uint64_t end,
                            const std::function<bool(const PhotoshopResource&)>& found) {
  std::uint64_t offset = start;
  for (int count = 0;
       count < kMaxPhotoshopResources && offset <= end && end - offset >= kMinHeaderSize; ++count) {
    const std::vector<std::uint8_t> bytes = source.Read(
        offset, static_cast<std::size_t>(std::min<std::uint64_t>(kMaxHeaderSize, end - offset)));
    ByteReader reader(bytes);
    if (!IsSignature(reader.Text(4))) return;
    PhotoshopResource resource;
    resource.id = reader.U16BE();
    const std::uint8_t nameLength = reader.U8();
    reader.Skip(nameLength | 1u);  // the name, padded so that with its length byte it is even
    const std::uint64_t length = reader.U32BE();
    if (reader.Failed()) return;
    resource.offset = offset + reader.Position();
    const std::uint64_t room = end - resource.offset;
    resource.length = std::min(length, room);
    resource.whole = length <= room;
    if (found(resource)) return;
    if (length >= room) return;  // the block runs to or past the end of the list
    offset = resource.offset + length + (length % 2);
  }
}

}  // namespace vxa
