// DTS Coherent Acoustics: sampling rate, channels and bit rate from the core frame header.
#pragma once

#include "ByteReader.h"
#include "CodecParameters.h"

namespace vxa::codec {

// The first core frame (sync word 7F FE 80 01, big-endian 16-bit) in `stream`, at its start or
// confirmed by the frame after it.
bool ReadDtsFrame(Bytes stream, AudioParameters& audio);

// The core frame header at the start of `at`: the frame's size and samples. When `at` holds a
// DTS-HD extension substream right after the core, the size covers it too.
bool ReadDtsSyncFrame(Bytes at, AudioFrame& frame);

}  // namespace vxa::codec
