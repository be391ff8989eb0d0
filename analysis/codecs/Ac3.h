// Dolby AC-3 and E-AC-3: sampling rate, channels and their layout (LFE included) and bit rate,
// from a sync frame's header or from the ISO dac3 and dec3 boxes.
#pragma once

#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"

namespace vxa::codec {

// The first AC-3 or E-AC-3 sync frame in `stream` (0B 77 at its start, or the first one a
// second frame confirms). E-AC-3 frames (bitstream ID above 10) name their format "E-AC-3".
bool ReadAc3Frame(Bytes stream, AudioParameters& audio);

// The AC-3 or E-AC-3 sync frame header at the start of `at`: the frame's size and samples.
bool ReadAc3SyncFrame(Bytes at, AudioFrame& frame);

// The AC-3 specific box (dac3) and the E-AC-3 one (dec3), after their box headers.
bool ReadAc3Configuration(Bytes box, AudioParameters& audio);
bool ReadEac3Configuration(Bytes box, AudioParameters& audio);

}  // namespace vxa::codec
