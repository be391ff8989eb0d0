// Format names of Matroska codec IDs ("V_MPEG4/ISO/AVC" -> "AVC"), and what their codec
// private data says.
#pragma once

#include <string_view>

#include "codecs/CodecId.h"
#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"

namespace vxa {

struct MatroskaCodec {
  constexpr MatroskaCodec(codec::Named named = {}, std::string_view profileName = {},
                          bool losslessCoding = false)
      : id(named.id), format(named.name), profile(profileName), lossless(losslessCoding) {}
  codec::Id id;
  std::string_view format;   // "" when the codec ID is unknown
  std::string_view profile;  // "" when the codec ID and private data do not tell
  bool lossless;             // whether a stored bit depth describes the coded samples
};

// The format of a track from its codec ID and codec private data (which compatibility tracks fill
// with a BITMAPINFOHEADER or WAVEFORMATEX, and AAC tracks with an AudioSpecificConfig).
MatroskaCodec MatroskaCodecFormat(std::string_view codecId, Bytes codecPrivate);

// What a track's codec private data says of its stream: the configuration record of AVC,
// HEVC, AV1, VP9's feature list, MPEG-4 Visual or MPEG video headers; `format` is the one
// MatroskaCodecFormat gave.
bool ReadVideoCodecPrivate(codec::Id format, Bytes codecPrivate, codec::VideoParameters& video);

// The AudioSpecificConfig of an A_AAC track.
bool ReadAudioCodecPrivate(std::string_view codecId, Bytes codecPrivate,
                           codec::AudioParameters& audio);

}  // namespace vxa
