/*
 * Builds fixture locations from the build-time VX_FIXTURE_DIR, reads fixture bytes, analyses a
 * fixture and looks up single fields of a report. The folder is built two ways: as a UTF-8 string
 * for the library, and as a filesystem path for the standard streams.
 */
#include "FixtureSupport.h"

#include <fstream>
#include <iterator>

namespace vxa::test {

std::string FixturePath(std::string_view relative) {
  return std::string(VX_FIXTURE_DIR) + "/" + std::string(relative);
}

std::filesystem::path FixtureFolder() {
  const std::string_view folder = VX_FIXTURE_DIR;  // UTF-8 from the build
  // Going through u8string makes the path read the bytes as UTF-8 rather than in the narrow
  // locale's encoding, so non-ASCII folder names still resolve.
  return std::filesystem::path(std::u8string(folder.begin(), folder.end()));
}

std::string ReadFixture(std::string_view relative) {
  std::ifstream file(FixtureFolder() / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

MediaReport AnalyseFixture(std::string_view relative) {
  auto report = AnalyseFile(FixturePath(relative));
  // A failed analysis gives a default report, so tests compare fields instead of checking for
  // null.
  return report ? std::move(*report) : MediaReport();
}

std::string FieldOf(const MediaReport& report, Kind kind, std::size_t number,
                    std::string_view name) {
  const StreamFields* stream = report.Find(kind, number);
  // A missing stream short-circuits to null, so both absences end as "".
  const std::string* value = stream == nullptr ? nullptr : stream->Find(FieldName::Unchecked(name));
  return value == nullptr ? std::string() : *value;
}

}  // namespace vxa::test
