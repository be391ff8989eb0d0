// Codec names of the RIFF world's video FourCCs. Used by AVI, ASF and Matroska's compatibility
// tracks, which carry the same headers as codec private data (the format tags of audio are
// WaveFormat.h's).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/ByteReader.h"

namespace vxa {

// Format name of a video FourCC ("XVID" -> "MPEG-4 Visual"), or "" when unknown. Case-blind.
std::string_view VideoFourCcFormat(std::string_view fourCc);

// A FourCC as text when all four bytes are printable ASCII (trailing spaces kept), else "".
std::string FourCcText(Bytes fourCc);

}  // namespace vxa
