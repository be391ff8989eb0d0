// VP9: profile, bit depth, chroma subsampling and colour, from the ISO vpcC box, from Matroska's
// CodecPrivate feature list, or from the uncompressed header of a key frame.
#pragma once

#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"

namespace vxa::codec {

// A VPCodecConfigurationRecord (vpcC, version 1, after its full box header).
bool ReadVp9Configuration(Bytes record, VideoParameters& video);

// Matroska's VP9 CodecPrivate: (ID, length, value) features, 1 profile, 2 level, 3 bit depth,
// 4 chroma subsampling.
bool ReadVp9CodecPrivate(Bytes features, VideoParameters& video);

// The uncompressed header of a frame; only a key frame tells the size and colour.
bool ReadVp9FrameHeader(Bytes frame, VideoParameters& video);

}  // namespace vxa::codec
