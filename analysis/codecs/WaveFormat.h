// The wave format structure (WAVEFORMATEX and WAVEFORMATEXTENSIBLE) that describes audio in RIFF
// files and in the formats that carry it: the fmt chunk of WAVE files, the audio stream format
// of AVI files, ASF's audio stream properties and Matroska's compatibility tracks (A_MS/ACM).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codecs/CodecId.h"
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

// The codec's bytes after the structure (an AudioSpecificConfig, ...), as many as its extra size
// says and the bytes hold; empty when there are none.
Bytes WaveFormatExtra(Bytes bytes);

struct WaveFormatName {
  constexpr WaveFormatName(codec::Named named = {}, std::string_view variantName = {})
      : codec(named.id), format(named.name), variant(variantName) {}
  codec::Id codec;
  std::string_view format;   // "PCM", "ADPCM", "MPEG Audio", ... ("" when unknown)
  std::string_view variant;  // "Layer 3", "IMA", "Float", "Version 2", ... or ""
};

// The codec a format tag stands for (0x55: "MPEG Audio", "Layer 3").
WaveFormatName WaveFormatTagName(std::uint16_t tag);

// True for the uncompressed tags (integer and float PCM), whose bits per sample describe the
// coded samples; compressed formats fill that field with whatever the writer liked.
bool IsPcmTag(std::uint16_t tag);

// Where the structure is read from: the two families of files show it differently.
enum class WaveFormatHolder {
  WaveFile,      // a WAVE file's fmt chunk: the codec ID as "0x0001" or the sub-format's GUID,
                 // the sample layout and the codec's variant as FormatSettings
  StreamHeader,  // an AVI or ASF stream's format: the codec ID as the tag in hex ("1", "FFFE"),
                 // the codec's variant as FormatProfile
};

// Sets Format, CodecID, FormatSettings or FormatProfile, Channels, ChannelLayout (WAVE files),
// SamplingRate, BitDepth and BitRate of an audio stream.
void ReportWaveFormat(const WaveFormat& format, WaveFormatHolder holder, AudioFields& audio);

}  // namespace vxa
