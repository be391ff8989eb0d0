// DTS Coherent Acoustics: sampling rate, channels and bit rate from the core frame header.
#pragma once

#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"

namespace vxa::codec {

// The first core frame in `stream`, at its start or confirmed by the frame after it. A core is
// read in any of its four framings: 16-bit words big-endian (sync word 7F FE 80 01, the plain
// order) or little-endian (FE 7F 01 80), and 14 bits in each 16-bit word, big-endian
// (1F FF E8 00 07 Fx) or little-endian (FF 1F 00 E8 Fx 07), as DTS audio CDs carry it.
bool ReadDtsFrame(Bytes stream, AudioParameters& audio);

// The core frame header at the start of `at`, in any framing: the frame's size (the bytes it
// takes in that framing) and samples. When `at` holds a DTS-HD extension substream right after
// the core, the size covers it too.
bool ReadDtsSyncFrame(Bytes at, AudioFrame& frame);

}  // namespace vxa::codec
