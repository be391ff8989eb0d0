// AIFF's common chunk (COMM): the channels, length, sample size and rate of AIFF and AIFF-C files,
// and of the AIFF headers that Shorten files keep verbatim.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/ByteReader.h"

namespace vxa {

struct AiffCommon {
  std::uint16_t channels = 0;
  std::uint32_t sampleFrames = 0;
  std::uint16_t sampleSize = 0;
  std::optional<double> samplingRate;    // nullopt when not a plausible rate
  std::string compressionType = "NONE";  // AIFF-C only; plain AIFF is uncompressed
  bool aifc = false;
};

// The chunk's body at the start of `bytes` (with the compression type of AIFF-C when `aifc`);
// nullopt when it is cut before the rate.
std::optional<AiffCommon> ParseAiffCommon(Bytes bytes, bool aifc);

}  // namespace vxa
