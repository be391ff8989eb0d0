// Codec names of the RIFF world's video FourCCs. Used by AVI, ASF and Matroska's compatibility
// tracks, which carry the same headers as codec private data (the format tags of audio are
// WaveFormat.h's).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "codecs/CodecId.h"
#include "core/ByteReader.h"

namespace vxa {

// The codec of a video FourCC ("XVID" -> MPEG-4 Visual), unknown and unnamed when the list does
// not hold it. Case-blind.
codec::Named VideoFourCcCodec(std::string_view fourCc);
// Its name ("XVID" -> "MPEG-4 Visual"), or "".
std::string_view VideoFourCcFormat(std::string_view fourCc);

// A FourCC as text when all four bytes are printable ASCII (trailing spaces kept), else "".
std::string FourCcText(Bytes fourCc);

}  // namespace vxa
