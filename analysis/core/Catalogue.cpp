/*
 * Builds the field catalogue once from kKinds: each kind's table is copied into owned strings, and
 * EntryCount plus numbered start and title fields are appended when the kind asks for them. The
 * list and its text form are function-local statics, built on their first call and kept for the
 * program's life. CatalogueSection indexes the list by a kind's numeric value, so it depends on
 * kKinds being listed in the order of the Kind values. The entry helpers build names such as
 * "Entry01Start" at run time.
 */
#include "core/Catalogue.h"

#include <cstdio>
#include <span>

namespace vxa {

namespace {

// Copies each name and description into owned strings, keeping the table's order.
std::vector<FieldInfo> Fields(std::span<const CatalogueEntry> entries) {
  std::vector<FieldInfo> fields;
  for (const CatalogueEntry& entry : entries)
    fields.push_back({std::string(entry.name), std::string(entry.description)});
  return fields;
}

// Only A to Z are changed, so a section named "Chapters" gives "Number of chapters".
std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// EntryCount, then the numbered entries of a chapter list: `what` is what the entries are.
void AddEntries(std::vector<FieldInfo>& fields, const std::string& what) {
  fields.push_back({"EntryCount", "Number of " + what});
  // With kMaxListedEntries at 32, this adds 64 fields after EntryCount.
  for (int number = 1; number <= kMaxListedEntries; ++number) {
    fields.push_back({EntryStartField(number), "Start time of entry " + std::to_string(number)});
    fields.push_back({EntryTitleField(number), "Title of entry " + std::to_string(number)});
  }
}

std::vector<SectionInfo> MakeCatalogue() {
  std::vector<SectionInfo> sections;
  for (const KindInfo& kind : kKinds) {
    SectionInfo section{kind.kind, kind.section, Fields(kind.fields)};
    if (kind.numberedEntries) AddEntries(section.fields, AsciiLower(kind.section));
    sections.push_back(std::move(section));
  }
  return sections;
}

// A CRLF is put before every section except the first, so sections are separated by one blank line
// and the text ends without one.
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

// The kind's value must be a valid index into the list.
const SectionInfo& CatalogueSection(Kind kind) {
  return Catalogue()[static_cast<std::size_t>(kind)];
}

const std::string& CatalogueText() {
  static const std::string text = MakeCatalogueText();
  return text;
}

// %02d pads to at least two digits: 1 gives "Entry01Start", 100 gives "Entry100Start".
std::string EntryStartField(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "Entry%02dStart", number);
  return name;
}

// These names are built at run time and are not written in kChaptersFields, which holds only
// Count.
void SetEntry(ChaptersFields& list, int number, std::string start, std::string title) {
  list.Set(ChaptersField::Unchecked(EntryStartField(number)), std::move(start));
  list.Set(ChaptersField::Unchecked(EntryTitleField(number)), std::move(title));
}

std::string EntryTitleField(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "Entry%02dTitle", number);
  return name;
}

}  // namespace vxa
