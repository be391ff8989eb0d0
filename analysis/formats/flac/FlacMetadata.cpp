/*
 * Decodes FLAC metadata block headers and the STREAMINFO body into an audio stream's fields.
 * ReportFlacChannelMask must run after ReportFlacStreamInfo, because it checks a comment's mask
 * against the Channels field that call set, and replaces the layout only when they agree.
 */
#include "formats/flac/FlacMetadata.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <string>

#include "codecs/ChannelLayouts.h"
#include "codecs/CodecFields.h"
#include "codecs/CodecId.h"
#include "metadata/AudioTiming.h"

namespace vxa {

FlacBlockHeader ParseFlacBlockHeader(ByteReader& reader) {
  FlacBlockHeader header;
  const std::uint8_t first = reader.U8();
  // The top bit marks the last metadata block; the low seven bits are the block type.
  header.last = (first & 0x80) != 0;
  header.type = first & 0x7F;
  header.length = reader.U24BE();
  return header;
}

std::optional<FlacStreamInfo> ParseFlacStreamInfo(Bytes body) {
  ByteReader reader(body);
  reader.Skip(10);  // block and frame size bounds
  // 20 bits sampling rate, 3 bits channels - 1, 5 bits bits per sample - 1, 36 bits samples.
  const std::uint64_t packed = reader.U64BE();
  // The size is checked after the reads, so a body of 18 to 33 bytes still counts as too short.
  if (reader.Failed() || body.size() < kFlacStreamInfoSize) return std::nullopt;
  FlacStreamInfo info;
  info.samplingRate = static_cast<std::uint32_t>(packed >> 44);
  // Fields store value minus one: for 44100 Hz stereo 16-bit, the fields hold 1 and 15, giving 2
  // and 16.
  info.channels = static_cast<unsigned>((packed >> 41) & 7) + 1;
  info.bitsPerSample = static_cast<unsigned>((packed >> 36) & 31) + 1;
  info.totalSamples = packed & 0xFFFFFFFFFull;
  return info;
}

double ReportFlacStreamInfo(const FlacStreamInfo& info, AudioFields& audio) {
  audio.Set("Format", std::string(codec::Name(codec::Id::Flac)));
  audio.Set("Channels", std::to_string(info.channels));
  audio.Set("ChannelLayout", codec::FlacChannelLayout(info.channels));
  audio.Set("BitDepth", std::to_string(info.bitsPerSample));
  if (info.samplingRate == 0) return 0;
  audio.Set("SamplingRate", std::to_string(info.samplingRate));
  if (info.totalSamples == 0) return 0;
  const double seconds = static_cast<double>(info.totalSamples) / info.samplingRate;
  SetStreamDuration(audio, seconds);
  return seconds;
}

void ReportFlacChannelMask(const std::string& mask, AudioFields& audio) {
  if (mask.empty()) return;
  char* end = nullptr;
  const unsigned long value = std::strtoul(mask.c_str(), &end, 0);  // "0x" hex, or decimal
  // Accepts "0x3f" as 63, but rejects empty or trailing text, zero and values over 32 bits.
  if (end == mask.c_str() || *end != '\0' || value == 0 || value > 0xFFFFFFFFul) return;
  const std::uint32_t bits = static_cast<std::uint32_t>(value);
  const std::string* channels = audio.Find("Channels");
  if (channels == nullptr || std::to_string(std::popcount(bits)) != *channels) return;
  const std::string names = codec::SpeakerNames(bits);
  // Every bit must be a speaker that has a name.
  const auto named = std::count(names.begin(), names.end(), ' ') + 1;
  if (names.empty() || named != std::popcount(bits)) return;
  audio.Set("ChannelLayout", names);
}

}  // namespace vxa
