// APE tags (APEv2, and the older APEv1 without a header) that Monkey's Audio, WavPack, Musepack,
// TTA and MP3 files keep at their end, before an ID3v1 tag if there is one.
#pragma once

#include <cstdint>

#include "core/Source.h"
#include "metadata/AudioTags.h"

namespace vxa {

inline constexpr std::size_t kApeTagFooterSize = 32;

// Reads the APE tag whose footer ends at `end`. Returns the bytes the tag takes (header, items
// and footer), or 0 when no footer ends there or the size it declares runs past the file's start.
std::uint64_t ReadApeTagEndingAt(Source& source, std::uint64_t end, AudioTags& tags);

// The bytes the APEv2 tag whose header starts `bytes` takes (header, items and footer), or 0 when
// `bytes` does not start with a tag's header.
std::uint64_t ApeTagSizeFromHeader(Bytes bytes);

// Reads the APEv2 tag whose header starts at `offset`; returns the bytes it takes, or 0.
std::uint64_t ReadApeTagAt(Source& source, std::uint64_t offset, AudioTags& tags);

// The tags at the end of an audio file: an APE tag and an appended ID3v2 tag (one with a
// footer, as ID3v2.4 allows), in either order, then an ID3v1 tag.
struct TrailingTags {
  AudioTags ape;
  AudioTags id3v2;
  AudioTags id3v1;
  std::uint64_t start = 0;  // where they start: the end of the audio

  // The APE and ID3v2 tags' fields first: they are longer and richer than ID3v1's.
  void FillMissing(GeneralFields& general) const {
    ape.FillMissing(general);
    id3v2.FillMissing(general);
    id3v1.FillMissing(general);
  }
};

TrailingTags ReadTrailingTags(Source& source);

}  // namespace vxa
