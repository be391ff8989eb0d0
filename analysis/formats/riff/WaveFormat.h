// The wave format structure (WAVEFORMATEX and WAVEFORMATEXTENSIBLE) that describes audio in RIFF
// files: the fmt chunk of WAVE files and the audio stream format of AVI files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ByteReader.h"
#include "core/MediaReport.h"

namespace vxa {

inline constexpr std::uint16_t kWaveFormatPcm = 0x0001;
inline constexpr std::uint16_t kWaveFormatFloat = 0x0003;
inline constexpr std::uint16_t kWaveFormatALaw = 0x0006;
inline constexpr std::uint16_t kWaveFormatMuLaw = 0x0007;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

struct WaveFormat {
  std::uint16_t tag = 0;  // for the extensible structure, the tag its sub-format stands for
  bool extensible = false;
  std::string subFormat;  // the extensible structure's sub-format GUID, as text
  std::uint16_t channels = 0;
  std::uint32_t samplingRate = 0;
  std::uint32_t byteRate = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t validBits = 0;    // extensible only; 0 when not given
  std::uint32_t channelMask = 0;  // extensible only

  // True when the samples are stored one block per sample frame, so the data size tells the
  // duration (PCM, float, A-law, mu-law).
  bool HasFixedBlocks() const;
};

// The structure at the start of `bytes`; nullopt when it is cut before its basic fields.
std::optional<WaveFormat> ParseWaveFormat(Bytes bytes);

// The name of a format tag ("PCM", "ADPCM", "MPEG Audio", ...), or empty when unknown.
std::string_view WaveFormatName(std::uint16_t tag);

// Sets Format, CodecID, FormatSettings, FormatProfile, Channels, ChannelLayout, SamplingRate,
// BitDepth and BitRate of an audio stream.
void ReportWaveFormat(const WaveFormat& format, StreamFields& audio);

}  // namespace vxa
