/*
 * Turns the 80-bit extended number that AIFF uses for its sampling rate into a double, rejecting
 * infinities, NaNs and overflows.
 */
#include "formats/riff/AiffExtended.h"

#include <cmath>
#include <cstdint>

namespace vxa {

namespace {

constexpr int kExponentBias = 16383;
constexpr int kMantissaBits = 63;              // bits after the explicit integer bit
constexpr unsigned kSpecialExponent = 0x7FFF;  // infinities and NaNs

}  // namespace

std::optional<double> ExtendedToDouble(Bytes bytes) {
  ByteReader reader(bytes);
  const std::uint16_t signAndExponent = reader.U16BE();
  const std::uint64_t mantissa = reader.U64BE();
  if (reader.Failed()) return std::nullopt;
  const unsigned exponent = signAndExponent & 0x7FFF;
  if (exponent == kSpecialExponent) return std::nullopt;
  // A zero mantissa is zero whatever the exponent, and a negative zero comes back positive.
  if (mantissa == 0) return 0.0;
  // The integer bit sits at mantissa bit 63, so the value is mantissa × 2^(exponent − 16383 − 63);
  // for 44100, exponent 16398 and mantissa 0xAC44 << 48 give 0xAC44 × 2^−48 × 2^48.
  const double magnitude = std::ldexp(static_cast<double>(mantissa),
                                      static_cast<int>(exponent) - kExponentBias - kMantissaBits);
  if (!std::isfinite(magnitude)) return std::nullopt;
  return (signAndExponent & 0x8000) != 0 ? -magnitude : magnitude;
}

}  // namespace vxa
