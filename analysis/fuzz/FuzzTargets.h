// The fuzz targets: each hands one input to one part of the library, the way a file or a block of
// that kind reaches it. Each libFuzzer program runs one target (FuzzMain.cpp); the replay test runs
// every target over the seed and regression files in every build (FuzzReplay.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/ByteReader.h"

namespace vxa::fuzz {

struct Target {
  // A C identifier, as the fuzz program is named: "fuzz_<id>".
  std::string id;
  void (*run)(std::string_view subject, Bytes input);
  // What `run` is given: a format's name, a codec unit's name, or empty.
  std::string subject;
};

// "Analysis" (the whole analysis, format dispatch included), one target per format of
// AllFormats() (its name made an identifier: "MPEG-4" is "MPEG_4"), "Exif" (the EXIF and ICC
// profile readers), "Xmp" and "Iptc" (the XMP and IPTC-IIM readers) and "Codec_<unit>" for each
// codec unit of CodecUnits().
const std::vector<Target>& AllTargets();

// The codec units of analysis/codecs, by the names the fuzz programs use.
const std::vector<std::string_view>& CodecUnits();

// The target with this id, or nullptr.
const Target* FindTarget(std::string_view id);

}  // namespace vxa::fuzz
