#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Catalogue.h"

namespace {

// A section as "name kind: field,field".
std::vector<std::string> Described(const std::vector<CatalogueSection>& sections) {
  std::vector<std::string> described;
  for (const CatalogueSection& section : sections) {
    std::string text = section.name + " " + std::to_string(section.kind) + ":";
    for (std::size_t i = 0; i < section.fields.size(); ++i)
      text += (i == 0 ? "" : ",") + section.fields[i];
    described.push_back(text);
  }
  return described;
}

// The layout cases of the lines themselves are pinned through the report (FieldReportTest); these
// are what only the sections show: where each ends, the kind of its name, a section without fields.
TEST(ParseCatalogue, GivesSectionsWithTheirKindsAndFieldNames) {
  const struct {
    const char* what;
    const char* catalogue;
    std::vector<std::string> sections;
  } cases[] = {
      {"two sections, CRLF lines",
       "General\r\nCount : n\r\nFormat : f\r\n\r\nAudio\r\nChannels : c\r\n",
       {"General 0:Count,Format", "Audio 2:Channels"}},
      {"a header followed by a blank line has no fields",
       "Menu\n\nImage\nWidth : w",
       {"Menu 6:", "Image 5:Width"}},
      {"a run of blank lines ends one section; names in any case",
       "video\nWidth\n \n\t\n\ntext\n:empty name",
       {"video 1:Width", "text 3:"}},
      {"a name that is no kind, a header with a colon",
       "Other\nA : a\n\nVideo: x\nB : b",
       {"Other -1:A", "Video: x -1:B"}},
      {"nothing but blank lines", "\n\r\n \n", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Described(ParseCatalogue(c.catalogue)), c.sections) << c.what;
}

}  // namespace
