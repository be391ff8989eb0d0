// The RealAudio header, ".ra\xFD" and a version (3, 4 or 5): the whole header of a standalone
// RealAudio file, and the type-specific data of a RealMedia audio stream.
#pragma once

#include <cstdint>
#include <string>

#include "core/ByteReader.h"
#include "core/MediaReport.h"
#include "metadata/AudioTags.h"

namespace vxa {

struct RealAudioHeader {
  unsigned version = 0;
  std::string fourCc;  // the codec: "lpcJ" (version 3), "dnet", "cook", "sipr", "atrc", "raac"...
  unsigned channels = 0;
  unsigned samplingRate = 0;
  unsigned bitDepth = 0;
  std::uint32_t bytesPerMinute = 0;  // versions 3 and 4
  std::uint32_t audioBytes = 0;      // the coded audio's size (versions 3 and 4)
  std::uint32_t headerEnd = 0;       // where the audio starts, as the header's size says
  AudioTags tags;                    // title, author, copyright, comment (versions 3 and 4)
};

// True when the bytes start with the header's magic.
bool IsRealAudioHeader(Bytes bytes);

// The header at the start of `bytes`; false when it is not one or is cut before its codec.
bool ReadRealAudioHeader(Bytes bytes, RealAudioHeader& header);

// Format, CodecID, Channels, SamplingRate and BitDepth of the header's stream.
void SetRealAudioFields(const RealAudioHeader& header, AudioFields& audio);

}  // namespace vxa
