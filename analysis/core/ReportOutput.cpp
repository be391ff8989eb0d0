/*
 * Formats a MediaReport as a padded text view or as JSON, both walking the catalogue's sections in
 * order and each stream's fields through FieldsInCatalogueOrder. A FieldSelection, parsed from a
 * "Section:Field" list into one name list per kind, filters which kinds and fields appear. JSON
 * strings go through AppendJsonString, which walks the text one UTF-8 sequence at a time with
 * ValidSequenceLength and escapes quotes, controls, invalid bytes and, on request, everything past
 * ASCII.
 */
#include "core/ReportOutput.h"

#include <algorithm>
#include <cstdint>

#include "core/Catalogue.h"

namespace vxa {

namespace {

// The field that names the file, kept by every narrowed report.
constexpr std::string_view kPathField = "CompleteName";

// Name column of the text view.
constexpr std::size_t kTextNameWidth = 32;

std::string_view KindName(Kind kind) { return CatalogueSection(kind).name; }

// Leaves `kind` unchanged when no catalogue section has that name.
bool FindKind(std::string_view name, Kind& kind) {
  for (const SectionInfo& section : Catalogue()) {
    if (section.name == name) {
      kind = section.kind;
      return true;
    }
  }
  return false;
}

// Length of the valid UTF-8 sequence at the start of `text`, or 0 when its first byte does not
// start one (stray continuation byte, overlong form, surrogate, past U+10FFFF, cut short).
std::size_t ValidSequenceLength(std::string_view text, std::uint32_t& codePoint) {
  // Unchecked indexing: the caller must pass non-empty text, and the size check below has to come
  // before any byte past the first is read.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  // C0 and C1 are refused because they could only encode code points below 0x80, an overlong form.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below U+10000
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  // The lead keeps 7 - length bits, mask 0x1F for two bytes, 0x0F for three, 0x07 for four; C3 A9
  // gives (0x03 << 6) | 0x29 = 0xE9.
  codePoint = lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  return length;
}

void AppendUnitEscape(std::string& out, std::uint32_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

void AppendFieldsJson(std::string& out, Kind kind, const StreamFields& stream,
                      const FieldSelection& selection, bool asciiOnly) {
  out += '{';
  // A comma goes before every kept field but the first; a stream with no kept field prints as {}.
  bool first = true;
  for (const auto* field : FieldsInCatalogueOrder(kind, stream)) {
    if (!selection.Keeps(kind, field->first)) continue;
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, field->first, asciiOnly);
    out += ':';
    AppendJsonString(out, field->second, asciiOnly);
  }
  out += '}';
}

}  // namespace

FieldSelection FieldSelection::Parse(std::string_view list) {
  FieldSelection selection;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    const std::size_t colon = item.find(':');
    Kind kind;
    // Empty items, items without ':' and unknown sections are skipped, so a list naming no known
    // section leaves the selection unnarrowed and keeps everything; the field name itself is not
    // checked, and "Audio:Channels,Foo:X" keeps only Audio's Channels.
    if (colon == std::string_view::npos || !FindKind(item.substr(0, colon), kind)) continue;
    selection.narrowed_ = true;
    selection.fields_[static_cast<std::size_t>(kind)].emplace_back(item.substr(colon + 1));
  }
  return selection;
}

bool FieldSelection::KeepsKind(Kind kind) const {
  // General is always listed when narrowed, so its CompleteName survives.
  return !narrowed_ || kind == Kind::General || !fields_[static_cast<std::size_t>(kind)].empty();
}

bool FieldSelection::Keeps(Kind kind, std::string_view field) const {
  if (!narrowed_) return true;
  if (kind == Kind::General && field == kPathField) return true;
  const auto& kept = fields_[static_cast<std::size_t>(kind)];
  return std::find(kept.begin(), kept.end(), field) != kept.end();
}

std::vector<const std::pair<std::string, std::string>*> FieldsInCatalogueOrder(
    Kind kind, const StreamFields& stream) {
  std::vector<const std::pair<std::string, std::string>*> ordered;
  const auto& all = stream.All();
  ordered.reserve(all.size());
  std::vector<bool> listed(all.size(), false);
  // A stream holds a few dozen fields and its section lists at most a hundred: a scan is cheaper
  // than building an index for each call.
  for (const FieldInfo& info : CatalogueSection(kind).fields) {
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (!listed[i] && all[i].first == info.name) {
        listed[i] = true;
        ordered.push_back(&all[i]);
        break;
      }
    }
    // Stops scanning the section once every field is placed; fields left over are names the
    // catalogue does not list.
    if (ordered.size() == all.size()) return ordered;
  }
  for (std::size_t i = 0; i < all.size(); ++i)
    if (!listed[i]) ordered.push_back(&all[i]);
  return ordered;
}

std::string ReportText(const MediaReport& report, const FieldSelection& selection) {
  std::string text;
  for (const SectionInfo& section : Catalogue()) {
    if (!selection.KeepsKind(section.kind)) continue;
    const std::size_t count = report.Count(section.kind);
    for (std::size_t number = 0; number < count; ++number) {
      // A line break before each header but the first gives the blank line between streams.
      if (!text.empty()) text += "\r\n";
      text.append(section.name);
      // Streams are numbered from 1, and only when the kind has more than one.
      if (count > 1) text.append(" #").append(std::to_string(number + 1));
      text += "\r\n";
      for (const auto* field :
           FieldsInCatalogueOrder(section.kind, *report.Find(section.kind, number))) {
        if (!selection.Keeps(section.kind, field->first)) continue;
        text.append(field->first);
        // Names of 32 characters or more get no padding, so " : " follows them directly.
        if (field->first.size() < kTextNameWidth)
          text.append(kTextNameWidth - field->first.size(), ' ');
        text.append(" : ").append(field->second).append("\r\n");
      }
    }
  }
  return text;
}

std::string ReportJson(const MediaReport& report, const FieldSelection& selection, bool asciiOnly) {
  // General is written first and unconditionally; the loop skips it and any kind with no streams,
  // so no empty array appears.
  std::string out = "{\"General\":";
  AppendFieldsJson(out, Kind::General, report.General(), selection, asciiOnly);
  for (const SectionInfo& section : Catalogue()) {
    const std::size_t count = report.Count(section.kind);
    if (section.kind == Kind::General || count == 0 || !selection.KeepsKind(section.kind)) continue;
    out += ',';
    AppendJsonString(out, KindName(section.kind), asciiOnly);
    out += ":[";
    for (std::size_t number = 0; number < count; ++number) {
      if (number > 0) out += ',';
      AppendFieldsJson(out, section.kind, *report.Find(section.kind, number), selection, asciiOnly);
    }
    out += ']';
  }
  out += '}';
  return out;
}

void AppendJsonString(std::string& out, std::string_view text, bool asciiOnly) {
  out += '"';
  while (!text.empty()) {
    std::uint32_t codePoint = 0;
    const std::size_t length = ValidSequenceLength(text, codePoint);
    if (length == 0) {
      AppendUnitEscape(out, 0xDC00 + static_cast<std::uint8_t>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    // Matched on the decoded code point, so a multi-byte sequence never hits these ASCII cases.
    switch (codePoint) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (codePoint < 0x20) {
          AppendUnitEscape(out, codePoint);
        } else if (asciiOnly && codePoint > 0x7F) {
          if (codePoint > 0xFFFF) {
            AppendUnitEscape(out, 0xD800 + ((codePoint - 0x10000) >> 10));
            AppendUnitEscape(out, 0xDC00 + ((codePoint - 0x10000) & 0x3FF));
          } else {
            AppendUnitEscape(out, codePoint);
          }
        } else {
          out.append(text.substr(0, length));
        }
    }
    text.remove_prefix(length);
  }
  out += '"';
}

}  // namespace vxa
