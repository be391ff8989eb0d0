// The channel orders that codecs and files define by the channel count alone, as speaker
// positions in WAVE's names and order (SpeakerNames), so that a count that a format gives no
// other word on still names its speakers: "" where the format defines no order for that count.
#pragma once

#include <cstdint>
#include <string>

namespace vxa::codec {

// Mono as the centre, stereo as the front pair: the one order of every format that knows only
// these two (MPEG audio, WAVE without a channel mask, CAF without a layout, Monkey's Audio).
std::string MonoOrStereoLayout(unsigned channels);

// FLAC's order for 1 to 8 channels (its surround pair of 5 and 6 channels taken as the sides).
std::string FlacChannelLayout(unsigned channels);

// The Vorbis I order for 1 to 8 channels, which Opus's mapping family 1 keeps.
std::string VorbisChannelLayout(unsigned channels);

// Opus's channel mapping family 0 (mono or stereo) and 1 (the Vorbis order); the others leave
// the order to the application.
std::string OpusChannelLayout(unsigned family, unsigned channels);

// ALAC's layouts for 1 to 8 channels.
std::string AlacChannelLayout(unsigned channels);

// AIFF's orders: 1 to 3 channels and 6 (4 channels have two orders that the file does not tell
// apart; 5 none).
std::string AiffChannelLayout(unsigned channels);

}  // namespace vxa::codec
