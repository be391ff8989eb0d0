// HDR static metadata as the SEI messages and the ISO mdcv and clli boxes store it alike (big-
// endian, the SEI's units): mastering display colour volume and content light level.
#pragma once

#include "ByteReader.h"
#include "CodecParameters.h"

namespace vxa::codec {

// 24 bytes: three primaries (green, blue, red), the white point, maximum and minimum luminance.
bool ReadMasteringDisplay(Bytes payload, VideoParameters& video);

// 4 bytes: maximum content light level and maximum frame-average light level.
bool ReadContentLight(Bytes payload, VideoParameters& video);

}  // namespace vxa::codec
