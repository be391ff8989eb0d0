// Analysis of one file: what the file system says of it, then what its format's parser finds.
#pragma once

#include <optional>
#include <string>

#include "core/MediaReport.h"
#include "core/Source.h"

namespace vxa {

// The report of the file at `path` (UTF-8), or nothing when it cannot be opened.
std::optional<MediaReport> AnalyseFile(const std::string& path);

// The report of the bytes of `source`, without file-system fields: the core of AnalyseFile, and
// what tests and fuzzers drive.
MediaReport AnalyseSource(Source& source);

}  // namespace vxa
