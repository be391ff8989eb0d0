#include "metadata/MotionJpeg.h"

#include <string_view>

#include "core/Signature.h"
#include "core/Source.h"
#include "metadata/JpegFrame.h"
#include "metadata/JpegSegments.h"

namespace vxa::codec {

namespace {

constexpr unsigned kMatrixBt601 = 6;
constexpr std::string_view kJfifIdentifier{"JFIF\0", 5};

// JFIF's YCbCr: three components that neither Adobe's transform (0: none, 2: YCCK) nor the
// component identifiers ('R', 'G', 'B') mark as something else, under a JFIF marker or without
// an Adobe one.
bool IsJfifYCbCr(const jpeg::Frame& frame, bool jfif, int adobeTransform) {
  const auto& c = frame.components;
  const bool rgbIds = c[0].id == 'R' && c[1].id == 'G' && c[2].id == 'B';
  return frame.componentCount == 3 && !rgbIds && adobeTransform != 0 && adobeTransform != 2 &&
         (jfif || adobeTransform == -1);
}

}  // namespace

bool ReadMotionJpegFrame(Bytes frame, VideoParameters& video) {
  MemorySource source(frame);
  jpeg::Frame header;
  bool found = false, jfif = false;
  int adobeTransform = -1;
  jpeg::WalkSegments(source, 0, source.Size(), [&](const jpeg::Segment& segment) {
    if (segment.marker == jpeg::kApp0)
      jfif |= HasAt(source.Read(segment.data, kJfifIdentifier.size()), 0, kJfifIdentifier);
    if (segment.marker == jpeg::kApp14)
      adobeTransform = jpeg::ReadAdobeTransform(source.Read(segment.data, segment.length));
    if (!jpeg::IsStartOfFrame(segment.marker)) return true;
    found = jpeg::ReadFrame(segment.marker,
                            source.Read(segment.data, static_cast<std::size_t>(segment.length)),
                            header);
    return false;  // the frame header is all the walk looks for
  });
  if (!found) return false;
  video.bitDepth = header.precision;
  if (header.componentCount == 3)
    if (const char* chroma = jpeg::ChromaSubsamplingName(header)) video.chroma = chroma;
  if (IsJfifYCbCr(header, jfif, adobeTransform)) {
    video.colour.matrix = kMatrixBt601;
    video.colour.fullRange = true;
  }
  return true;
}

}  // namespace vxa::codec
