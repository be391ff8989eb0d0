// HDR static metadata: mastering display colour volume and content light level, as the SEI
// messages and the ISO mdcv and clli boxes store them alike (big-endian, the SEI's units), and
// as the VP9 binding's SmDm and CoLL boxes do.
#pragma once

#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"

namespace vxa::codec {

// 24 bytes: three primaries (green, blue, red), the white point, maximum and minimum luminance.
bool ReadMasteringDisplay(Bytes payload, VideoParameters& video);

// 4 bytes: maximum content light level and maximum frame-average light level.
bool ReadContentLight(Bytes payload, VideoParameters& video);

// 24 bytes, after the SmDm full box's version and flags: red, green, blue and the white point in
// 0.16 fixed point, the maximum luminance in 24.8 and the minimum in 18.14 (cd/m2). The CoLL box
// holds what ReadContentLight reads.
bool ReadSmpteMasteringDisplay(Bytes payload, VideoParameters& video);

}  // namespace vxa::codec
