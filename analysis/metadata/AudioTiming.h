// Play time and bit rates of audio files, from exact seconds: rounding to whole milliseconds
// happens once, when the text is made.
#pragma once

#include <cstdint>
#include <string>

#include "core/MediaReport.h"

namespace vxa {

inline std::string MillisecondsText(double seconds) { return Decimal(seconds * 1000.0, 0); }

// Duration of a stream, or of the file in General together with its overall bit rate.
inline void SetStreamDuration(StreamFields& stream, double seconds) {
  if (seconds > 0) stream.Set("Duration", MillisecondsText(seconds));
}

inline void SetFileDuration(StreamFields& general, double seconds, std::uint64_t fileSize) {
  if (seconds <= 0) return;
  general.Set("Duration", MillisecondsText(seconds));
  general.Set("OverallBitRate", Decimal(static_cast<double>(fileSize) * 8.0 / seconds, 0));
}

// Bits per second of `bytes` played in `seconds`.
inline std::string BitRateText(double bytes, double seconds) {
  return seconds > 0 ? Decimal(bytes * 8.0 / seconds, 0) : std::string();
}

}  // namespace vxa
