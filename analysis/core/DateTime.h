// Times stored as counts from an epoch, as the UTC text every format's dates are reported in:
// "2024-05-06 07:08:09 UTC" (ffprobe writes the same instant as 2024-05-06T07:08:09.000000Z).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vxa {

// Seconds from the epochs that formats count from to 1970-01-01 00:00:00 UTC.
inline constexpr std::int64_t kSeconds1904To1970 = 2082844800;  // QuickTime, ISO base media
inline constexpr std::int64_t kSeconds1970To2001 = 978307200;   // Matroska

// Whole seconds since 1970-01-01 UTC as "YYYY-MM-DD HH:MM:SS UTC"; empty outside years 1 to 9999.
std::string UtcText(std::int64_t unixSeconds);

// "YYYY-MM-DD HH:MM:SS" (or with ':' between the date's parts, as EXIF writes it) at the offset
// from UTC "+HH:MM" (or "-HH:MM", "Z") as UTC text; empty when either does not read as one or the
// fields are out of their ranges.
std::string LocalTimeAsUtc(std::string_view localTime, std::string_view offset);

}  // namespace vxa
