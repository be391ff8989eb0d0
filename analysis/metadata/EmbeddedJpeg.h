// A JPEG kept inside a raw file (a preview, RAF's and RW2's JPEG with the camera's EXIF): its size
// from the first frame header and where its EXIF block lies, read segment by segment up to the
// frame header.
#pragma once

#include <cstdint>

#include "core/Source.h"

namespace vxa {

struct EmbeddedJpeg {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t exifStart = 0;  // the TIFF header of its APP1 Exif segment, 0 when it has none
  std::uint64_t exifLength = 0;
};

// The JPEG of `length` bytes at `offset`; nothing found for bytes that are not one.
EmbeddedJpeg ReadEmbeddedJpeg(Source& source, std::uint64_t offset, std::uint64_t length);

}  // namespace vxa
