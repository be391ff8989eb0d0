/*
 * Fills a VideoParameters' mastering display and content light level from big-endian payloads.
 * ReadMasteringDisplay and ReadContentLight copy values that are already in the SEI's units.
 * ReadSmpteMasteringDisplay converts fixed-point values into those units and reorders the
 * primaries. Each reader builds a local value and writes it into `video` only if nothing failed,
 * so a short payload leaves `video` unchanged.
 */
#include "codecs/HdrMetadata.h"

#include <cmath>
#include <cstdint>

namespace vxa::codec {

namespace {

// A value of `fractionBits` fixed point in the SEI's `units` per unit.
double Rescaled(std::uint32_t fixed, int fractionBits, double units) {
  // ldexp divides by 2^fractionBits before scaling. For example, a 0.16 value of 32768 is 0.5,
  // which becomes 25000 in 0.00002 units; a 24.8 luminance of 256000 is 1000 cd/m2, which becomes
  // 10 000 000.
  return std::round(std::ldexp(fixed, -fractionBits) * units);
}

}  // namespace

bool ReadMasteringDisplay(Bytes payload, VideoParameters& video) {
  ByteReader reader(payload);
  MasteringDisplay mastering;
  for (int c = 0; c < 3; ++c) {
    mastering.primaryX[c] = reader.U16BE();
    mastering.primaryY[c] = reader.U16BE();
  }
  mastering.whiteX = reader.U16BE();
  mastering.whiteY = reader.U16BE();
  mastering.maxLuminance = reader.U32BE();
  mastering.minLuminance = reader.U32BE();
  // One failure check after all reads suffices: a short payload sets Failed, and `present` stays
  // false.
  if (reader.Failed()) return false;
  mastering.present = true;
  video.mastering = mastering;
  return true;
}

bool ReadContentLight(Bytes payload, VideoParameters& video) {
  ByteReader reader(payload);
  ContentLight light;
  light.maxCll = reader.U16BE();
  light.maxFall = reader.U16BE();
  if (reader.Failed()) return false;
  light.present = true;
  video.light = light;
  return true;
}

}  // namespace vxa::codec

namespace vxa::codec {

bool ReadSmpteMasteringDisplay(Bytes payload, VideoParameters& video) {
  ByteReader reader(payload);
  // Unlike the SEI layout, this payload lists red first.
  std::uint16_t x[4], y[4];  // red, green, blue, white
  for (int c = 0; c < 4; ++c) {
    x[c] = reader.U16BE();
    y[c] = reader.U16BE();
  }
  const std::uint32_t maxLuminance = reader.U32BE();
  const std::uint32_t minLuminance = reader.U32BE();
  if (reader.Failed()) return false;
  constexpr double kChromaticityUnits = 50000;  // 0.00002
  constexpr double kLuminanceUnits = 10000;     // 0.0001 cd/m2
  // A maximum beyond what the SEI's 32 bits hold (429 496 cd/m2) is no real display's.
  const double maximum = Rescaled(maxLuminance, 8, kLuminanceUnits);
  // This guards the cast below: the largest 24.8 value is about 16.7 million cd/m2, which in
  // 0.0001 units far exceeds 32 bits.
  if (maximum > UINT32_MAX) return false;
  MasteringDisplay mastering;
  // Output slot c takes payload entry kSeiOrder[c]: slot 0 gets green from x[1], slot 1 blue from
  // x[2], slot 2 red from x[0].
  constexpr int kSeiOrder[3] = {1, 2, 0};  // green, blue, red
  for (int c = 0; c < 3; ++c) {
    // A 0.16 value is below 1, so its scaled result is at most 50000 and fits 16 bits.
    mastering.primaryX[c] =
        static_cast<std::uint16_t>(Rescaled(x[kSeiOrder[c]], 16, kChromaticityUnits));
    mastering.primaryY[c] =
        static_cast<std::uint16_t>(Rescaled(y[kSeiOrder[c]], 16, kChromaticityUnits));
  }
  mastering.whiteX = static_cast<std::uint16_t>(Rescaled(x[3], 16, kChromaticityUnits));
  mastering.whiteY = static_cast<std::uint16_t>(Rescaled(y[3], 16, kChromaticityUnits));
  mastering.maxLuminance = static_cast<std::uint32_t>(maximum);
  // No range check is needed here: an 18.14 value is below 2^18 cd/m2, about 2.6e9 in these units,
  // within 32 bits.
  mastering.minLuminance = static_cast<std::uint32_t>(Rescaled(minLuminance, 14, kLuminanceUnits));
  mastering.present = true;
  video.mastering = mastering;
  return true;
}

}  // namespace vxa::codec
