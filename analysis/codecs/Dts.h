// DTS Coherent Acoustics: sampling rate, channels and bit rate from the core frame header.
#pragma once

#include "ByteReader.h"
#include "CodecParameters.h"

namespace vxa::codec {

// The first core frame (sync word 7F FE 80 01, big-endian 16-bit) in `stream`, at its start or
// confirmed by the frame after it.
bool ReadDtsFrame(Bytes stream, AudioParameters& audio);

}  // namespace vxa::codec
