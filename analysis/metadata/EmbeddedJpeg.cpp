#include "metadata/EmbeddedJpeg.h"

#include <algorithm>
#include <vector>

#include "core/ByteReader.h"

namespace vxa {

namespace {

// The frame header follows the application and table segments, a few dozen at most.
constexpr int kMaxSegments = 64;
constexpr std::size_t kSegmentHeaderSize = 4;  // marker, length
constexpr std::size_t kFrameHeaderSize = 5;    // precision, height, width

bool IsFrameHeader(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

EmbeddedJpeg ReadEmbeddedJpeg(Source& source, std::uint64_t offset, std::uint64_t length) {
  EmbeddedJpeg jpeg;
  const std::vector<std::uint8_t> start = source.Read(offset, 2);
  if (length < 4 || start.size() != 2 || start[0] != 0xFF || start[1] != 0xD8) return jpeg;
  std::uint64_t position = 2;
  for (int i = 0; i < kMaxSegments && position + kSegmentHeaderSize <= length; ++i) {
    const std::vector<std::uint8_t> header = source.Read(offset + position, kSegmentHeaderSize);
    ByteReader reader(header);
    if (reader.U8() != 0xFF) break;
    const std::uint8_t marker = reader.U8();
    const std::uint16_t size = reader.U16BE();
    if (reader.Failed() || size < 2 || marker == 0xDA || marker == 0xD9) break;
    const std::uint64_t body = position + kSegmentHeaderSize;
    if (IsFrameHeader(marker)) {
      const std::vector<std::uint8_t> frame = source.Read(offset + body, kFrameHeaderSize);
      ByteReader values(frame);
      values.Skip(1);
      const std::uint16_t height = values.U16BE();
      const std::uint16_t width = values.U16BE();
      if (!values.Failed()) {
        jpeg.width = width;
        jpeg.height = height;
      }
      break;
    }
    if (marker == 0xE1 && jpeg.exifStart == 0 && size > 8) {
      const std::vector<std::uint8_t> prefix = source.Read(offset + body, 6);
      if (prefix == std::vector<std::uint8_t>{'E', 'x', 'i', 'f', 0, 0}) {
        jpeg.exifStart = offset + body + 6;
        jpeg.exifLength = std::min<std::uint64_t>(size - 8, length - std::min(length, body + 6));
      }
    }
    position = position + 2 + size;
  }
  return jpeg;
}

}  // namespace vxa
