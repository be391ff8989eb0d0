// Motion JPEG: each frame is a JPEG image, whose frame header tells the stream's chroma
// subsampling and bit depth, and whose JFIF marker its colour.
#pragma once

#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"

namespace vxa::codec {

// The segments of the JPEG image at the start of `frame` up to its frame header: the sample
// precision as the bit depth, a three-component frame's sampling factors as its chroma, and, for
// YCbCr as JFIF defines it (a JFIF APP0 segment, or no Adobe APP14 colour transform; neither
// saying RGB), BT.601's matrix at full range. False when no frame header is read.
bool ReadMotionJpegFrame(Bytes frame, VideoParameters& video);

}  // namespace vxa::codec
