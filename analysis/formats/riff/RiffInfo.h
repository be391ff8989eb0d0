// The INFO list of RIFF files (WAVE, Wave64, AVI, WebP): text chunks named by four characters
// (INAM, IART, ...), one table of them for every format that carries the list.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/ByteReader.h"
#include "core/MediaReport.h"
#include "core/Source.h"

namespace vxa {

// An INFO list is a few short texts; a larger one is read this far.
inline constexpr std::size_t kMaxRiffInfoRead = 64u << 10;

// The texts of an INFO list, each with the General field it fills, the first of each field kept.
struct RiffInfo {
  std::vector<std::pair<GeneralField, std::string>> tags;

  // The text that fills `field`, or null.
  const std::string* Find(GeneralField field) const;
  // Sets each field that `general` does not hold yet.
  void FillMissing(GeneralFields& general) const;
};

// Reads the text chunks of an INFO list's body (after its "INFO" type). A text that the list
// holds only in part (a cut file) is left out.
void ReadRiffInfo(Bytes list, RiffInfo& info);

// Reads the LIST chunk whose body starts at `body` (`size` bytes, its type first) when its type
// is INFO; other lists are left alone.
void ReadRiffInfoList(Source& source, std::uint64_t body, std::uint64_t size, RiffInfo& info);

}  // namespace vxa
