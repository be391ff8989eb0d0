/*
 * Walks a JPEG's segments from `offset`, keeping where the first APP1 Exif segment's TIFF data
 * lies and stopping at the first start-of-frame, whose height and width it keeps.
 */
#include "metadata/EmbeddedJpeg.h"

#include <algorithm>
#include <vector>

#include "core/ByteReader.h"
#include "core/Signature.h"
#include "metadata/JpegSegments.h"

namespace vxa {

namespace {

constexpr std::size_t kFrameHeaderSize = 5;  // precision, height, width

}  // namespace

EmbeddedJpeg ReadEmbeddedJpeg(Source& source, std::uint64_t offset, std::uint64_t length) {
  EmbeddedJpeg jpeg;
  // Clamps instead of letting offset + length wrap around for a huge length.
  const std::uint64_t end = length > UINT64_MAX - offset ? UINT64_MAX : offset + length;
  jpeg::WalkSegments(source, offset, end, [&](const jpeg::Segment& segment) {
    if (jpeg::IsStartOfFrame(segment.marker)) {
      const std::vector<std::uint8_t> frame = source.Read(segment.data, kFrameHeaderSize);
      ByteReader values(frame);
      values.Skip(1);
      const std::uint16_t height = values.U16BE();
      const std::uint16_t width = values.U16BE();
      // A frame header cut short leaves width and height at 0.
      if (!values.Failed()) {
        jpeg.width = width;
        jpeg.height = height;
      }
      return false;  // the frame header is all the walk looks for
    }
    // exifStart == 0 keeps the first Exif segment only; the length must exceed the prefix so TIFF
    // data follows it.
    if (segment.marker == jpeg::kApp1 && jpeg.exifStart == 0 &&
        segment.length > jpeg::kExifPrefix.size() &&
        HasAt(source.Read(segment.data, jpeg::kExifPrefix.size()), 0, jpeg::kExifPrefix)) {
      jpeg.exifStart = segment.data + jpeg::kExifPrefix.size();
      // Clamped to what lies before `end`; the inner min makes this 0 instead of wrapping when the
      // data starts past `end`.
      jpeg.exifLength = std::min<std::uint64_t>(segment.length - jpeg::kExifPrefix.size(),
                                                end - std::min(end, jpeg.exifStart));
    }
    return true;
  });
  return jpeg;
}

}  // namespace vxa
