// Codec names of the RIFF world: video FourCCs and WAVEFORMATEX format tags. Used by AVI and by
// Matroska's compatibility tracks, which carry the same headers as codec private data (read by
// ParseWaveFormat, WaveFormat.h).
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

struct AudioFormatName {
  std::string_view format;   // "PCM", "MPEG Audio", "AAC", ... ("" when unknown)
  std::string_view profile;  // "Layer 3", "Float", ... or ""
};

// Format of a WAVEFORMATEX format tag (0x55 -> "MPEG Audio", "Layer 3").
AudioFormatName AudioTagFormat(std::uint16_t tag);

// True for the uncompressed tags, whose bits per sample are meaningful.
bool IsPcmTag(std::uint16_t tag);

}  // namespace vxa
