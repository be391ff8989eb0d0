// The whole report as one text, the form `Inform` returns: a readable view of every stream, or
// JSON for programs. Both list each stream's fields in catalogue order and may be narrowed to
// chosen fields.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/MediaReport.h"

namespace vxa {

// The fields a narrowed report keeps, named "Section:Field" ("General:Format,Audio:Channels").
// Empty keeps every field. A narrowed report keeps only the sections named, and General's
// CompleteName always, so that each report still says which file it is.
class FieldSelection {
 public:
  FieldSelection() = default;
  // Parses a comma-separated list; items without a known section name before ':' are ignored.
  static FieldSelection Parse(std::string_view list);

  bool Narrowed() const { return narrowed_; }
  // Whether the report lists streams of this kind at all.
  bool KeepsKind(Kind kind) const;
  bool Keeps(Kind kind, std::string_view field) const;

 private:
  bool narrowed_ = false;
  std::array<std::vector<std::string>, kKindCount> fields_;
};

// A stream's fields in the order of its catalogue section, then any the catalogue lacks in the
// order they were set.
std::vector<const std::pair<std::string, std::string>*> FieldsInCatalogueOrder(
    Kind kind, const StreamFields& stream);

// Every stream, section by section: "Audio #2" headers where a kind has several, then
// "Name<padded to 32> : value" lines, CRLF line ends, a blank line between streams.
std::string ReportText(const MediaReport& report, const FieldSelection& selection = {});

// The report as one JSON object: "General" holds General's fields, then one array per kind that
// has streams ("Video", "Audio", ...), each stream an object of its fields. Only fields with a
// value appear; every value is a JSON string. The output is valid JSON whatever bytes the values
// hold (see AppendJsonString). `asciiOnly` escapes every character past U+007F as well.
std::string ReportJson(const MediaReport& report, const FieldSelection& selection = {},
                       bool asciiOnly = false);

// Appends `text` as a quoted JSON string. Valid UTF-8 is kept (or escaped as \uXXXX when
// `asciiOnly`); quotes, backslashes and control characters are escaped; each byte that is not
// part of valid UTF-8 becomes \uDC80 to \uDCFF (the byte plus 0xDC00), the lone surrogates that
// Python's "surrogateescape" uses, so a reader can recover the bytes (os.fsencode) while the
// text stays valid.
void AppendJsonString(std::string& out, std::string_view text, bool asciiOnly = false);

}  // namespace vxa
