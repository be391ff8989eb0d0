// Play time and bit rates of audio files, from exact seconds: rounding to whole milliseconds
// happens once, when the text is made.
#pragma once

#include <cstdint>
#include <string>

#include "core/MediaReport.h"

namespace vxa {

inline std::string MillisecondsText(double seconds) { return Decimal(seconds * 1000.0, 0); }

// Duration of a stream, or of the file in General together with its overall bit rate.
template <Kind K>
void SetStreamDuration(Fields<K>& stream, double seconds) {
  if (seconds > 0) stream.Set("Duration", MillisecondsText(seconds));
}

// Bits per second of `bytes` played in `seconds`: a stream's from its data, a file's overall one
// from its size.
inline std::string BitRateText(double bytes, double seconds) {
  return seconds > 0 ? Decimal(bytes * 8.0 / seconds, 0) : std::string();
}

inline void SetFileDuration(GeneralFields& general, double seconds, std::uint64_t fileSize) {
  if (seconds <= 0) return;
  general.Set("Duration", MillisecondsText(seconds));
  general.Set("OverallBitRate", BitRateText(static_cast<double>(fileSize), seconds));
}

}  // namespace vxa
