// HEVC/H.265: the sequence parameter set (profile, tier, level, picture size after the
// conformance window, chroma, bit depth, VUI colour and timing), the hvcC configuration record,
// and the SEI messages with HDR metadata that either carries.
#pragma once

#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"

namespace vxa::codec {

// A sequence parameter set NAL unit, its two header bytes included, emulation prevention bytes
// still in. False (and `video` untouched) when it is not one or leaves its ranges.
bool ReadHevcSps(Bytes nal, VideoParameters& video);

// An HEVCDecoderConfigurationRecord (hvcC, Matroska's CodecPrivate) and its parameter set and
// SEI arrays.
bool ReadHevcConfiguration(Bytes record, VideoParameters& video);

// The sequence parameter set and SEI of an Annex B byte stream; true when an SPS was read.
bool ReadHevcByteStream(Bytes stream, VideoParameters& video);

}  // namespace vxa::codec
