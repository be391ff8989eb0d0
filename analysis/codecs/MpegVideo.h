// MPEG-1 and MPEG-2 video: the sequence header and its extensions (profile and level, chroma,
// progressive or interlaced sequence, display aspect ratio, frame rate, colour description).
#pragma once

#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"

namespace vxa::codec {

// The first sequence header in `stream` (elementary stream bytes, start codes included) and the
// extensions that follow it; false when there is none that reads.
bool ReadMpegVideoSequence(Bytes stream, VideoParameters& video);

}  // namespace vxa::codec
