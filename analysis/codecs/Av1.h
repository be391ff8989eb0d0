// AV1: the sequence header OBU (profile, level, tier, picture size, bit depth, chroma, colour,
// timing) and the av1C configuration record that carries one.
#pragma once

#include "ByteReader.h"
#include "CodecParameters.h"

namespace vxa::codec {

// The first sequence header among the OBUs of `obus` (low-overhead format: each OBU with its
// size field, as in av1C, Matroska blocks and ISO samples); false when there is none that reads.
bool ReadAv1SequenceHeader(Bytes obus, VideoParameters& video);

// An AV1CodecConfigurationRecord (av1C, Matroska's CodecPrivate): its fixed fields, then the
// sequence header among its configuration OBUs.
bool ReadAv1Configuration(Bytes record, VideoParameters& video);

}  // namespace vxa::codec
