#include "formats/audio/AudioFile.h"

#include <algorithm>
#include <string>

#include "metadata/AudioTiming.h"
#include "metadata/Id3.h"
#include "metadata/LeadingTags.h"

namespace vxa {

namespace {

// ID3v2 tags and an APE tag one after the other: more than this is no tagger's.
constexpr std::size_t kMaxLeadingTags = kMaxLeadingId3v2Tags + 1;

}  // namespace

void AudioFileTags::FillMissing(StreamFields& general) const {
  leading.FillMissing(general);
  trailing.FillMissing(general);
}

AudioFileTags ReadAudioFileTags(Source& source) {
  AudioFileTags tags;
  const std::uint64_t leadingSize = std::min(LeadingTagsSize(source), source.Size());
  std::uint64_t at = 0;
  for (std::size_t n = 0; n < kMaxLeadingTags && at < leadingSize; ++n) {
    std::uint64_t size = ReadId3v2(source, at, leadingSize - at, tags.leading);
    if (size == 0) size = ReadApeTagAt(source, at, tags.leading);
    if (size == 0) break;
    at += size;
  }
  tags.streamStart = leadingSize;
  tags.trailing = ReadTrailingTags(source);
  tags.streamEnd = std::max(tags.trailing.start, tags.streamStart);
  return tags;
}

void SetSampleTiming(StreamFields& audio, StreamFields& general, std::uint64_t samples, double rate,
                     std::uint64_t streamBytes, std::uint64_t fileSize) {
  if (samples == 0) return;
  audio.Set("SamplingCount", std::to_string(samples));
  if (rate <= 0) return;
  const double seconds = static_cast<double>(samples) / rate;
  SetStreamDuration(audio, seconds);
  audio.Set("BitRate", BitRateText(static_cast<double>(streamBytes), seconds));
  SetFileDuration(general, seconds, fileSize);
}

StreamFields& AddAudioStream(MediaReport& report, const char* format) {
  report.General().Set("Format", format);
  StreamFields& audio = report.Add(Kind::Audio);
  audio.Set("Format", format);
  return audio;
}

}  // namespace vxa
