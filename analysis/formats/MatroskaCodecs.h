// Format names of Matroska codec IDs ("V_MPEG4/ISO/AVC" -> "AVC").
#pragma once

#include <string_view>

#include "ByteReader.h"

namespace vxa {

struct MatroskaCodec {
  constexpr MatroskaCodec(std::string_view formatName = {}, std::string_view profileName = {},
                          bool losslessCoding = false)
      : format(formatName), profile(profileName), lossless(losslessCoding) {}
  std::string_view format;   // "" when the codec ID is unknown
  std::string_view profile;  // "" when the codec ID and private data do not tell
  bool lossless;             // whether a stored bit depth describes the coded samples
};

// The format of a track from its codec ID and codec private data (which compatibility tracks fill
// with a BITMAPINFOHEADER or WAVEFORMATEX, and AAC tracks with an AudioSpecificConfig).
MatroskaCodec MatroskaCodecFormat(std::string_view codecId, Bytes codecPrivate);

}  // namespace vxa
