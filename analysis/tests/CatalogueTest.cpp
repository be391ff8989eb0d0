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

// Fields catalogued ahead of the reader that fills them: cameras keep them in their maker notes
// alone, which are not read yet. Once a fixture fills one, it leaves this list.
const std::pair<std::string_view, std::string_view> kAwaitingMakerNotes[] = {
    {"Image", "ShutterCount"},
    {"Image", "Firmware"},
};

bool AwaitsMakerNotes(std::string_view section, std::string_view field) {
  for (const auto& [awaitingSection, awaitingField] : kAwaitingMakerNotes)
    if (awaitingSection == section && awaitingField == field) return true;
  return false;
}

TEST(Catalogue, EveryCatalogueFieldIsFilledBySomeFixture) {
  std::string unfilled, filledAhead;
  for (const SectionInfo& section : Catalogue())
    for (const FieldInfo& field : section.fields) {
      const bool filled =
          FieldsFilledByFixtures().count({std::string(section.name), field.name}) != 0;
      const bool awaiting = AwaitsMakerNotes(section.name, field.name);
      if (!filled && !awaiting) unfilled += "\n  " + std::string(section.name) + "/" + field.name;
      if (filled && awaiting) filledAhead += "\n  " + std::string(section.name) + "/" + field.name;
    }
  EXPECT_TRUE(unfilled.empty()) << "catalogue fields that no fixture fills:" << unfilled;
  EXPECT_TRUE(filledAhead.empty())
      << "filled now, so no longer awaiting maker notes:" << filledAhead;
  for (const auto& [section, field] : kAwaitingMakerNotes)
    EXPECT_TRUE(Listed(std::string(section), std::string(field))) << section << "/" << field;
}

}  // namespace
}  // namespace vxa::test
