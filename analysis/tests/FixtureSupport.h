// Helpers for the library's tests: fixture paths and field look-ups.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/MediaReport.h"
#include "formats/Analyser.h"

namespace vxa::test {

// Absolute path of a committed fixture, given relative to the fixtures folder, in UTF-8 (as the
// library takes names).
std::string FixturePath(std::string_view relative);

// The fixtures folder as a path of the system's own (wide names on Windows), wherever the
// checkout lies and whatever its path holds.
std::filesystem::path FixtureFolder();

// The file's bytes, or empty when it cannot be read.
std::string ReadFixture(std::string_view relative);

// Analyses a fixture as the library does for a picked file; an unopenable one gives an empty
// report.
MediaReport AnalyseFixture(std::string_view relative);

// The field's value in stream `number` of the kind, or "" when there is none.
std::string FieldOf(const MediaReport& report, Kind kind, std::size_t number,
                    std::string_view name);

}  // namespace vxa::test
