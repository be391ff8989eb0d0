#include "core/Catalogue.h"

#include <cstdio>
#include <span>

namespace vxa {

namespace {

std::vector<FieldInfo> Fields(std::span<const CatalogueEntry> entries) {
  std::vector<FieldInfo> fields;
  for (const CatalogueEntry& entry : entries)
    fields.push_back({std::string(entry.name), std::string(entry.description)});
  return fields;
}

// Count, then the numbered entries of a chapter list or menu.
void AddEntries(std::vector<FieldInfo>& fields, std::string_view what) {
  fields.push_back({"EntryCount", "Number of " + std::string(what)});
  for (int number = 1; number <= kMaxListedEntries; ++number) {
    fields.push_back({EntryStartField(number), "Start time of entry " + std::to_string(number)});
    fields.push_back({EntryTitleField(number), "Title of entry " + std::to_string(number)});
  }
}

std::vector<SectionInfo> MakeCatalogue() {
  std::vector<SectionInfo> sections;
  sections.push_back({Kind::General, "General", Fields(kGeneralFields)});
  sections.push_back({Kind::Video, "Video", Fields(kVideoFields)});
  sections.push_back({Kind::Audio, "Audio", Fields(kAudioFields)});
  sections.push_back({Kind::Text, "Text", Fields(kTextFields)});
  SectionInfo chapters{Kind::Chapters, "Chapters", Fields(kChaptersFields)};
  AddEntries(chapters.fields, "chapters");
  sections.push_back(std::move(chapters));
  sections.push_back({Kind::Image, "Image", Fields(kImageFields)});
  sections.push_back({Kind::Menu, "Menu", Fields(kMenuFields)});
  return sections;
}

std::string MakeCatalogueText() {
  std::string text;
  for (const SectionInfo& section : Catalogue()) {
    if (!text.empty()) text += "\r\n";
    text.append(section.name).append("\r\n");
    for (const FieldInfo& field : section.fields)
      text.append(field.name).append(" : ").append(field.description).append("\r\n");
  }
  return text;
}

}  // namespace

const std::vector<SectionInfo>& Catalogue() {
  static const std::vector<SectionInfo> catalogue = MakeCatalogue();
  return catalogue;
}

const SectionInfo& CatalogueSection(Kind kind) {
  return Catalogue()[static_cast<std::size_t>(kind)];
}

const std::string& CatalogueText() {
  static const std::string text = MakeCatalogueText();
  return text;
}

std::string EntryStartField(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "Entry%02dStart", number);
  return name;
}

void SetEntry(StreamFields& list, int number, std::string start, std::string title) {
  list.Set(FieldName::Unchecked(EntryStartField(number)), std::move(start));
  list.Set(FieldName::Unchecked(EntryTitleField(number)), std::move(title));
}

std::string EntryTitleField(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "Entry%02dTitle", number);
  return name;
}

}  // namespace vxa
