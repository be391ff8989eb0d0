/*
 * Walks a JPEG's marker segments from its start of image up to the first scan or end of image,
 * handing each segment with a length to a visitor. Span clips every read to the image's end and
 * searches for the next marker past junk bytes. Each step reads four bytes: the prefix, the marker
 * and, for segments with a length, that length.
 */
#include "metadata/JpegSegments.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/ByteReader.h"

namespace vxa::jpeg {

namespace {

constexpr std::uint8_t kMarkerPrefix = 0xFF;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;

// Markers that stand alone, without a length: TEM, RSTn, SOI.
bool IsStandalone(std::uint8_t marker) {
  // These markers take two bytes and no length, so the walk steps over them without visiting them.
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == kStartOfImage;
}

// The image's bytes: reads cut at its end.
class Span {
 public:
  Span(Source& source, std::uint64_t end) : source_(source), end_(end) {}
  std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t size) const {
    // Reads at or beyond the end return empty, and a read that crosses the end is shortened.
    if (offset >= end_) return {};
    return source_.Read(offset,
                        static_cast<std::size_t>(std::min<std::uint64_t>(size, end_ - offset)));
  }
  std::uint64_t End() const { return end_; }

  // Where the next marker starts at or after `offset`, past junk bytes, or nothing within
  // kMaxJunkBytes.
  std::optional<std::uint64_t> NextMarker(std::uint64_t offset) const {
    // One byte more than kMaxJunkBytes lets every start within the limit be checked as a pair.
    // 0xFF followed by 0 (a stuffed byte) or by 0xFF does not count as a marker.
    const std::vector<std::uint8_t> bytes = Read(offset, kMaxJunkBytes + 1);
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
      if (bytes[i] == kMarkerPrefix && bytes[i + 1] != 0 && bytes[i + 1] != kMarkerPrefix)
        return offset + i;
    return std::nullopt;
  }

 private:
  Source& source_;
  std::uint64_t end_;
};

}  // namespace

bool IsStartOfFrame(std::uint8_t marker) {
  // DHT, JPG and DAC share the 0xC0–0xCF range but start no frame.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool WalkSegments(Source& source, std::uint64_t start, std::uint64_t end,
                  const std::function<bool(const Segment&)>& visit) {
  const Span span(source, end);
  const std::vector<std::uint8_t> soi = span.Read(start, 2);
  if (soi.size() != 2 || soi[0] != kMarkerPrefix || soi[1] != kStartOfImage) return false;
  std::uint64_t offset = start + 2;
  // The count includes fill bytes and standalone markers, so a long run of 0xFF also ends the
  // walk.
  for (int count = 0; count < kMaxMarkers && offset < span.End(); ++count) {
    std::vector<std::uint8_t> bytes = span.Read(offset, 4);
    // An empty read falls through to the prefix check below and ends the walk.
    if (!bytes.empty() && bytes[0] != kMarkerPrefix) {
      const std::optional<std::uint64_t> next = span.NextMarker(offset);
      if (!next) break;
      offset = *next;
      bytes = span.Read(offset, 4);
    }
    ByteReader reader(bytes);
    if (reader.U8() != kMarkerPrefix) break;
    const std::uint8_t marker = reader.U8();
    if (reader.Failed() || marker == kEndOfImage || marker == kStartOfScan) break;
    // Advancing a single byte makes the second 0xFF the prefix of the next step.
    if (marker == kMarkerPrefix) {  // a fill byte before the marker
      offset += 1;
      continue;
    }
    if (IsStandalone(marker)) {
      offset += 2;
      continue;
    }
    const std::uint16_t length = reader.U16BE();
    // The length counts its own two bytes, so anything under 2 is malformed.
    if (reader.Failed() || length < 2) break;
    // A length of 16 yields 14 data bytes starting at offset+4, and the next marker is read at
    // offset+18. The length is not checked against the end.
    if (!visit(Segment{marker, offset + 4, length - 2u})) break;
    offset += 2 + std::uint64_t{length};
  }
  // True even when the walk stopped early; false only when there is no start of image.
  return true;
}

}  // namespace vxa::jpeg
