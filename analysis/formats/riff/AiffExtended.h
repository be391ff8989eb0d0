// The 80-bit IEEE 754 extended-precision number in which AIFF files store their sampling rate.
#pragma once

#include <optional>

#include "core/ByteReader.h"

namespace vxa {

// The value of the 10 big-endian bytes at the start of `bytes`: sign, 15-bit exponent, 64-bit
// mantissa with an explicit integer bit. nullopt for infinities, NaNs, a value too large for a
// double, or fewer than 10 bytes.
std::optional<double> ExtendedToDouble(Bytes bytes);

}  // namespace vxa
