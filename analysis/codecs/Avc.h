// H.264/AVC: the sequence parameter set (profile, level, picture size after cropping, chroma,
// bit depth, scan type, VUI colour and timing) and the avcC configuration record that carries it.
#pragma once

#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"

namespace vxa::codec {

// A sequence parameter set NAL unit, header byte included, emulation prevention bytes still in.
// False (and `video` untouched) when it is not one or does not parse within its ranges.
bool ReadAvcSps(Bytes nal, VideoParameters& video);

// An AVCDecoderConfigurationRecord (avcC, Matroska's CodecPrivate): its profile and level, then
// its first sequence parameter set and any SEI it carries.
bool ReadAvcConfiguration(Bytes record, VideoParameters& video);

// The parameter sets and SEI of an Annex B byte stream (a PES payload, an .h264 file, the
// extradata some AVI writers store); true when a sequence parameter set was read.
bool ReadAvcByteStream(Bytes stream, VideoParameters& video);

}  // namespace vxa::codec
