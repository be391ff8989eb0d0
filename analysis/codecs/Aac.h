// MPEG-4 audio configuration: the AudioSpecificConfig (object type, including spectral band
// replication and parametric stereo signalled either way, channels, sampling rate), and the ADTS
// frame header and the LOAS frame's configuration that carry the same facts in a stream.
#pragma once

#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"

namespace vxa::codec {

// An AudioSpecificConfig (esds decoder specific information, Matroska's CodecPrivate). Object
// types that are not AAC name their format ("MPEG Audio" for layers 1 to 3, "ALS").
bool ReadAudioSpecificConfig(Bytes config, AudioParameters& audio);

// The first ADTS frame header in `stream`, looked for at its start and, when the payload does
// not begin with one, at the first sync word that a second frame header confirms.
bool ReadAdtsHeader(Bytes stream, AudioParameters& audio);

// The ADTS frame header at the start of `at`: the frame's length and the samples it holds.
bool ReadAdtsFrame(Bytes at, AudioFrame& frame);

// AAC in LOAS frames (LATM, as transport streams carry it), from the first frame from the start
// of `stream` that carries its StreamMuxConfig, the frames before it stepped over by their
// lengths. False when none in `stream` does. The configuration's AudioSpecificConfig:
bool ReadLoasConfig(Bytes stream, AudioParameters& audio);
// That frame's size, the samples per channel each frame holds and the core sampling rate; false
// also when the configuration is not of AAC's frame-based kinds.
bool ReadLoasFrame(Bytes stream, AudioFrame& frame);

}  // namespace vxa::codec
