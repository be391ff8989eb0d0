// A libFuzzer target over the EXIF and ICC profile readers alone, the way the formats that carry
// them hand them a block: the input is read as a TIFF structure from its start, and from the first
// "Exif\0\0" it holds (so the JPEG fixtures seed it), and as an ICC profile. Replayed over the
// seed and regression files by FuzzReplay.cpp in every build, as the format targets are.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ExifReader.h"
#include "IccProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vxa::Bytes input(data, size);
  vxa::StreamFields image, general;
  vxa::ReadExif(input, image, general);
  constexpr std::string_view prefix("Exif\0\0", 6);
  const auto found = std::search(input.begin(), input.end(), prefix.begin(), prefix.end());
  if (found != input.end()) vxa::ReadExif(input.subspan(found - input.begin()), image, general);
  vxa::ReadIccDescription(input);
  return 0;
}
