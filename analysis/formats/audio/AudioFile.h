// What the audio files of this family share: the tags before and after the stream (ID3v2 and
// APE tags at the start, an APE tag and ID3v1 at the end), and the fields that follow from a
// sample count.
#pragma once

#include <cstdint>

#include "core/MediaReport.h"
#include "core/Source.h"
#include "metadata/ApeTag.h"
#include "metadata/AudioTags.h"

namespace vxa {

struct AudioFileTags {
  std::uint64_t streamStart = 0;  // after the leading tags
  std::uint64_t streamEnd = 0;    // before the trailing tags (never before streamStart)
  AudioTags leading;
  TrailingTags trailing;

  std::uint64_t StreamSize() const { return streamEnd - streamStart; }
  // Leading tags first, then the trailing APE tag, then ID3v1.
  void FillMissing(GeneralFields& general) const;
};

AudioFileTags ReadAudioFileTags(Source& source);

// The sample count, the stream's duration and bit rate (from the stream's bytes), and the file's
// duration. Nothing but the count without a rate.
void SetSampleTiming(AudioFields& audio, GeneralFields& general, std::uint64_t samples, double rate,
                     std::uint64_t streamBytes, std::uint64_t fileSize);

// Starts the report of a file of one audio stream: General and Audio Format.
AudioFields& AddAudioStream(MediaReport& report, const char* format);

}  // namespace vxa
