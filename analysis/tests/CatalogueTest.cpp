// The catalogue against what the fixtures' reports hold: every field a report fills is listed in
// the catalogue section of its stream, and every catalogue field is filled by some fixture. Each
// test names every field that breaks the rule (and a fixture that shows it).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FixtureSupport.h"
#include "core/Catalogue.h"

namespace vxa::test {
namespace {

namespace fs = std::filesystem;

// (section name, field name) -> a fixture whose report fills it.
using FilledFields = std::map<std::pair<std::string, std::string>, std::string>;

const FilledFields& FieldsFilledByFixtures() {
  static const FilledFields filled = [] {
    FilledFields fields;
    const fs::path root = FixtureFolder();
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string extension = entry.path().extension().string();
      if (entry.is_regular_file() && extension != ".sh" && extension != ".py")
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::string relative = fs::relative(file, root).generic_string();
      const MediaReport report = AnalyseFixture(relative);
      for (const SectionInfo& section : Catalogue())
        for (std::size_t n = 0; n < report.Count(section.kind); ++n)
          for (const auto& [name, value] : report.Find(section.kind, n)->All())
            fields.emplace(std::make_pair(std::string(section.name), name), relative);
    }
    return fields;
  }();
  return filled;
}

bool Listed(const std::string& section, const std::string& field) {
  for (const SectionInfo& info : Catalogue()) {
    if (info.name != section) continue;
    for (const FieldInfo& listed : info.fields)
      if (listed.name == field) return true;
  }
  return false;
}

TEST(Catalogue, FixturesFillFields) {
  // Guards the two tests below against a fixture folder that is not found.
  EXPECT_GT(FieldsFilledByFixtures().size(), 10u);
}

TEST(Catalogue, EveryReportedFieldIsInTheCatalogue) {
  std::string missing;
  for (const auto& [key, fixture] : FieldsFilledByFixtures())
    if (!Listed(key.first, key.second))
      missing += "\n  " + key.first + "/" + key.second + " (filled by " + fixture + ")";
  EXPECT_TRUE(missing.empty()) << "fields reported but missing from the catalogue:" << missing;
}

TEST(Catalogue, EveryCatalogueFieldIsFilledBySomeFixture) {
  std::string unfilled;
  for (const SectionInfo& section : Catalogue())
    for (const FieldInfo& field : section.fields)
      if (FieldsFilledByFixtures().count({std::string(section.name), field.name}) == 0)
        unfilled += "\n  " + std::string(section.name) + "/" + field.name;
  EXPECT_TRUE(unfilled.empty()) << "catalogue fields that no fixture fills:" << unfilled;
}

}  // namespace
}  // namespace vxa::test
