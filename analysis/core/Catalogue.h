// The field catalogue: every field the library can fill, section by section, with a short
// description. It is both the "Info_Parameters" text and the list that GetI and Count_Get index.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/CatalogueFields.h"
#include "core/MediaReport.h"

namespace vxa {

struct FieldInfo {
  std::string name;
  std::string description;
};

struct SectionInfo {
  Kind kind;
  std::string_view name;  // "General", "Video", ...
  std::vector<FieldInfo> fields;
};

// The sections, in the order of the stream kinds (core/StreamKinds.h).
const std::vector<SectionInfo>& Catalogue();
const SectionInfo& CatalogueSection(Kind kind);
// Section headers, "Name : description" lines and a blank line between sections, CRLF ends.
const std::string& CatalogueText();
// Field names of the numbered chapter entries.
std::string EntryStartField(int number);
std::string EntryTitleField(int number);
// Sets the start and title of entry `number` (from 1) of a chapter list.
void SetEntry(ChaptersFields& list, int number, std::string start, std::string title);

}  // namespace vxa
