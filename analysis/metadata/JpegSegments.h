// The marker segments of a JPEG image (a JPEG file, or one kept inside another file: a raw
// file's preview, MIE's), walked from its start of image to its first scan: each segment's marker
// and where its data lies. Junk bytes between segments (editors leave some) are stepped over to
// the next marker; fill bytes and the markers that stand alone are passed by.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/Source.h"

namespace vxa::jpeg {

constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kApp0 = 0xE0;   // JFIF
constexpr std::uint8_t kApp1 = 0xE1;   // Exif, XMP
constexpr std::uint8_t kApp2 = 0xE2;   // ICC profile
constexpr std::uint8_t kApp13 = 0xED;  // Photoshop's resources
constexpr std::uint8_t kApp14 = 0xEE;  // Adobe's colour transform
// What an APP1 segment's data starts with when it holds an EXIF block.
constexpr std::string_view kExifPrefix{"Exif\0\0", 6};

// SOF0..SOF15 start a frame, except DHT (C4), JPG (C8) and DAC (CC).
bool IsStartOfFrame(std::uint8_t marker);

struct Segment {
  std::uint8_t marker = 0;
  std::uint64_t data = 0;    // where its data lies in the source, after the length field
  std::uint64_t length = 0;  // of the data, as the length field declares it
};

// Segments before the first scan are few; fill bytes count too. Bounds a hostile walk.
constexpr int kMaxMarkers = 4096;
// A gap of junk longer than this is no junk but the end of the segments.
constexpr std::size_t kMaxJunkBytes = 64u << 10;

// Calls `visit` for each segment with a length of the image whose start of image lies at `start`
// of `source`, up to `end`, in order, while it returns true; the walk ends at the first scan, at
// the end of the image or at bytes that are no segment. False when there is no start of image at
// `start`.
bool WalkSegments(Source& source, std::uint64_t start, std::uint64_t end,
                  const std::function<bool(const Segment&)>& visit);

}  // namespace vxa::jpeg
