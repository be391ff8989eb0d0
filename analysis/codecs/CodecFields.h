// The one place where what the codec units read becomes report fields, so that every container
// reports a codec's facts under the same names and in the same words.
#pragma once

#include <cstdint>
#include <string>

#include "codecs/CodecParameters.h"
#include "core/MediaReport.h"

namespace vxa::codec {

// Sets the video fields the parameters know. Picture size, profile, chroma, bit depth, scan type
// and colour replace what a container declared (the stream is what a decoder shows); the frame
// rate and display aspect ratio are only filled where the container gave none.
void ReportVideoParameters(const VideoParameters& video, VideoFields& fields);

// Sets the audio fields the parameters know, replacing what a container declared; the bit rate
// only where the container gave none (its sample sizes count what the file holds).
void ReportAudioParameters(const AudioParameters& audio, AudioFields& fields);

// Names of colour description code points ("BT.709", "PQ"), or "" for unspecified and reserved.
std::string ColourPrimariesName(unsigned code);
std::string TransferName(unsigned code);
std::string MatrixName(unsigned code);

// The speakers of a WAVE channel mask (dwChannelMask), in its bits' order: "FL FR FC LFE SL SR".
std::string SpeakerNames(std::uint32_t mask);

}  // namespace vxa::codec
