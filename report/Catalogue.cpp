/*
 * Splits the text on '\n' and walks the trimmed lines with one flag. At the start or after a blank
 * line, the next line opens a section whose kind is looked up as "Stream_" plus its name; other
 * lines add fields.
 */
#include "Catalogue.h"

#include "TextFunctions.h"
#include "VantrelixDll.h"

std::vector<CatalogueSection> ParseCatalogue(std::string_view text) {
  std::vector<std::string> lines;
  SplitText(lines, text, '\n');
  std::vector<CatalogueSection> sections;
  bool expectSection = true;
  for (const std::string& line : lines) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty()) {
      expectSection = true;
    } else if (expectSection) {
      expectSection = false;
      CatalogueSection& section = sections.emplace_back();
      section.name = trimmed;
      section.kind = StreamKindFromName("Stream_" + section.name);
    } else {
      // With no colon, find gives npos and substr(0, npos) keeps the whole line before trimming.
      sections.back().fields.emplace_back(Trim(std::string_view(line).substr(0, line.find(':'))));
    }
  }
  return sections;
}
