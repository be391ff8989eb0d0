// AV1: the sequence header OBU (profile, level, tier, picture size, bit depth, chroma, colour,
// timing), the HDR static metadata of metadata OBUs (mastering display, content light level) and
// the av1C configuration record that carries them.
#pragma once

#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"

namespace vxa::codec {

// The OBUs of the first temporal unit of `obus` (low-overhead format: each OBU with its size
// field, as in av1C, Matroska blocks and ISO samples; the unit ends at the next temporal
// delimiter): the first sequence header that reads, and the mastering display and content light
// level of its metadata OBUs, each where `video` holds none yet. False when no sequence header
// reads.
bool ReadAv1Obus(Bytes obus, VideoParameters& video);

// Only the metadata OBUs of that walk: for a stream's first sample or frame, whose sample
// description or codec private data gave the rest. True when it found a value `video` lacked.
bool ReadAv1HdrMetadata(Bytes obus, VideoParameters& video);

// An AV1CodecConfigurationRecord (av1C, Matroska's CodecPrivate): its fixed fields, then the
// sequence header and HDR metadata among its configuration OBUs.
bool ReadAv1Configuration(Bytes record, VideoParameters& video);

}  // namespace vxa::codec
