// The fields every tracker module fills: the song's title, the tracker that wrote it, and the
// stream's channels, counts and play time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/MediaReport.h"

namespace vxa::modules {

struct ModuleSummary {
  std::string format;  // "MOD", "S3M", "XM", "IT"
  std::string title;
  std::string version;  // of the format, where the header gives one
  std::string tracker;  // the tracker's name and version, when the file tells it
  std::string codecId;  // a MOD's channel tag
  unsigned channels = 0;
  // -1: not known (a cut header), or for instruments: the format has none beside its samples.
  int patterns = -1;
  int instruments = -1;
  int samples = -1;
  double seconds = 0;
};

// Text of a fixed-size name field: up to its first NUL, trailing spaces dropped.
std::string NameText(std::string_view field);

void ReportModule(const ModuleSummary& summary, std::uint64_t fileSize, MediaReport& report);

}  // namespace vxa::modules
