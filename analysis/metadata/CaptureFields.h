// Texts about where and with what a photo or a recording was made, which the still-image and the
// recording parsers write alike: the device's name and the place as ISO 6709 text.
#pragma once

#include <optional>
#include <string>

namespace vxa {

// Maker and model as one name, the maker once: "Apple" and "iPhone 12" give "Apple iPhone 12",
// "Canon" and "Canon EOS R" give "Canon EOS R".
std::string DeviceName(const std::string& make, const std::string& model);

// ISO 6709 from signed decimal degrees: latitude with two integer digits, longitude with three,
// six decimals each, then the altitude in metres when there is one, and '/'
// ("+51.500700-000.124600+35.500/"). Altitudes beyond kMaxAltitude are left out.
std::string Iso6709(double latitude, double longitude, const std::optional<double>& altitude);

// Altitudes beyond this many metres (a tenth of the way to the Moon) are not put in a location.
inline constexpr double kMaxAltitude = 1e7;

}  // namespace vxa
