// MPEG-4 Visual (ISO/IEC 14496-2): the visual object sequence's profile and level, and the video
// object layer's picture size, interlacing and frame rate.
#pragma once

#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"

namespace vxa::codec {

// The configuration headers in `stream` (a decoder specific information, a CodecPrivate, the
// start of an elementary stream): false when neither a sequence nor a layer header reads.
bool ReadMpeg4VisualConfiguration(Bytes stream, VideoParameters& video);

}  // namespace vxa::codec
