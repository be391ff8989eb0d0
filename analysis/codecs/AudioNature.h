// What an audio stream's coding tells by its nature, for every container alike.
#pragma once

#include "core/MediaReport.h"

namespace vxa::codec {

// Completes what the coding tells where the stream's parser left it unsaid: PCM's rate is
// constant, its sampling rate times its channels and depth; AAC's, Opus's and Vorbis's varies.
// Run on every audio stream once its parser is done.
void CompleteAudioFields(AudioFields& audio);

}  // namespace vxa::codec
