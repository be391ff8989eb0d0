// FLAC metadata blocks, shared by native FLAC files and FLAC streams in Ogg.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ByteReader.h"
#include "core/MediaReport.h"

namespace vxa {

inline constexpr std::size_t kFlacBlockHeaderSize = 4;
inline constexpr std::size_t kFlacStreamInfoSize = 34;
inline constexpr std::uint8_t kFlacStreamInfo = 0;
inline constexpr std::uint8_t kFlacVorbisComment = 4;
inline constexpr std::uint8_t kFlacInvalidBlock = 127;

struct FlacBlockHeader {
  bool last = false;
  std::uint8_t type = 0;
  std::uint32_t length = 0;  // bytes after the header
};

FlacBlockHeader ParseFlacBlockHeader(ByteReader& reader);

struct FlacStreamInfo {
  std::uint32_t samplingRate = 0;  // 0: not given (invalid in a real stream)
  unsigned channels = 0;
  unsigned bitsPerSample = 0;
  std::uint64_t totalSamples = 0;  // 0: unknown
};

// The STREAMINFO block's body; nullopt when it is shorter than 34 bytes.
std::optional<FlacStreamInfo> ParseFlacStreamInfo(Bytes body);

// Sets Format, Channels, ChannelLayout (FLAC's order for the count), SamplingRate, BitDepth and
// Duration of an audio stream; returns the duration in seconds, or 0 when it is unknown.
double ReportFlacStreamInfo(const FlacStreamInfo& info, AudioFields& audio);

// The speakers that a WAVEFORMATEXTENSIBLE_CHANNEL_MASK comment names in place of FLAC's order
// ("0x3f", as encoders write it), when it names one for each of the stream's channels.
void ReportFlacChannelMask(const std::string& mask, AudioFields& audio);
inline constexpr std::string_view kFlacChannelMaskKey = "WAVEFORMATEXTENSIBLE_CHANNEL_MASK";

}  // namespace vxa
