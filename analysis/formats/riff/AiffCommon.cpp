#include "formats/riff/AiffCommon.h"

#include "formats/riff/AiffExtended.h"

namespace vxa {

namespace {

// Above this a "sampling rate" is damage, not audio; it also keeps the rate in 32 bits.
constexpr double kMaxSamplingRate = 1e9;

}  // namespace

std::optional<AiffCommon> ParseAiffCommon(Bytes bytes, bool aifc) {
  ByteReader reader(bytes);
  AiffCommon common;
  common.channels = reader.U16BE();
  common.sampleFrames = reader.U32BE();
  common.sampleSize = reader.U16BE();
  const Bytes rate = reader.Take(10);
  if (reader.Failed()) return std::nullopt;
  const auto value = ExtendedToDouble(rate);
  if (value && *value >= 1 && *value <= kMaxSamplingRate) common.samplingRate = *value;
  common.aifc = aifc;
  if (aifc) {
    const std::string_view type = reader.Text(4);
    if (!reader.Failed()) common.compressionType = std::string(type);
  }
  return common;
}

}  // namespace vxa
