/*
 * Finds where an audio file's stream lies between its leading and trailing tags, merges those tags
 * into the General fields, and derives the sample count, durations and bit rate for a report
 * holding one audio stream.
 */
#include "formats/audio/AudioFile.h"

#include <algorithm>
#include <string>

#include "metadata/AudioTiming.h"
#include "metadata/Id3.h"
#include "metadata/LeadingTags.h"

namespace vxa {

void AudioFileTags::FillMissing(GeneralFields& general) const {
  leading.FillMissing(general);
  trailing.FillMissing(general);
}

AudioFileTags ReadAudioFileTags(Source& source) {
  AudioFileTags tags;
  tags.streamStart = ReadLeadingTags(source, tags.leading);
  tags.trailing = ReadTrailingTags(source);
  // The clamp keeps the unsigned StreamSize from wrapping around when a trailing tag seems to
  // start inside the leading ones.
  tags.streamEnd = std::max(tags.trailing.start, tags.streamStart);
  return tags;
}

void SetSampleTiming(AudioFields& audio, GeneralFields& general, std::uint64_t samples, double rate,
                     std::uint64_t streamBytes, std::uint64_t fileSize) {
  if (samples == 0) return;
  audio.Set("SamplingCount", std::to_string(samples));
  if (rate <= 0) return;
  // For example, 441000 samples at 44100 Hz give 10 seconds.
  const double seconds = static_cast<double>(samples) / rate;
  SetStreamDuration(audio, seconds);
  audio.Set("BitRate", BitRateText(static_cast<double>(streamBytes), seconds));
  SetFileDuration(general, seconds, fileSize);
}

AudioFields& AddAudioStream(MediaReport& report, const char* format) {
  report.General().Set("Format", format);
  AudioFields& audio = report.Add<Kind::Audio>();
  audio.Set("Format", format);
  return audio;
}

}  // namespace vxa
