// VP6 (the On2 codec of Flash video): the picture size that a key frame's header codes.
#pragma once

#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"

namespace vxa::codec {

// The header of a VP6 frame: only a key frame tells the size, as its stored macroblock rows and
// columns (the coded picture, 16 pixels a macroblock; a container may crop it), and with it the
// codec's one picture format, 8-bit 4:2:0. False for an inter frame or a cut or invalid header.
bool ReadVp6FrameHeader(Bytes frame, VideoParameters& video);

}  // namespace vxa::codec
