#include "formats/flac/FlacMetadata.h"

#include <string>

#include "metadata/AudioTiming.h"

namespace vxa {

FlacBlockHeader ParseFlacBlockHeader(ByteReader& reader) {
  FlacBlockHeader header;
  const std::uint8_t first = reader.U8();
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
  if (reader.Failed() || body.size() < kFlacStreamInfoSize) return std::nullopt;
  FlacStreamInfo info;
  info.samplingRate = static_cast<std::uint32_t>(packed >> 44);
  info.channels = static_cast<unsigned>((packed >> 41) & 7) + 1;
  info.bitsPerSample = static_cast<unsigned>((packed >> 36) & 31) + 1;
  info.totalSamples = packed & 0xFFFFFFFFFull;
  return info;
}

double ReportFlacStreamInfo(const FlacStreamInfo& info, AudioFields& audio) {
  audio.Set("Format", "FLAC");
  audio.Set("Channels", std::to_string(info.channels));
  audio.Set("BitDepth", std::to_string(info.bitsPerSample));
  if (info.samplingRate == 0) return 0;
  audio.Set("SamplingRate", std::to_string(info.samplingRate));
  if (info.totalSamples == 0) return 0;
  const double seconds = static_cast<double>(info.totalSamples) / info.samplingRate;
  SetStreamDuration(audio, seconds);
  return seconds;
}

}  // namespace vxa
