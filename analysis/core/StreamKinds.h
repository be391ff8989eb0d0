// The stream kinds: the one table of them, from which the kind enumeration, the catalogue's
// sections, the field-name checks of each section, General's counts and the exports' conversion
// of the interface's kinds are all made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/CatalogueFields.h"

namespace vxa {

// X(kind, its section's fields, General's count of its streams, numbered entries follow the
// fields). In the order and with the ordinals of the library's interface (checked where the
// exports see the interface); the kind's name is its section's name.
#define VX_STREAM_KINDS(X)                            \
  X(General, kGeneralFields, "", false)               \
  X(Video, kVideoFields, "VideoCount", false)         \
  X(Audio, kAudioFields, "AudioCount", false)         \
  X(Text, kTextFields, "TextCount", false)            \
  X(Chapters, kChaptersFields, "ChaptersCount", true) \
  X(Image, kImageFields, "ImageCount", false)         \
  X(Menu, kMenuFields, "MenuCount", false)

enum class Kind : std::uint8_t {
#define VX_KIND_ENUMERATOR(kind, fields, countField, entries) kind,
  VX_STREAM_KINDS(VX_KIND_ENUMERATOR)
#undef VX_KIND_ENUMERATOR
};

struct KindInfo {
  Kind kind;
  std::string_view section;  // "General", "Video", ...
  std::span<const CatalogueEntry> fields;
  std::string_view countField;  // General's count of the kind's streams; empty for General
  bool numberedEntries;         // EntryCount, then Entry01Start, Entry01Title, ... (chapters)
};

inline constexpr KindInfo kKinds[] = {
#define VX_KIND_INFO(kind, fields, countField, entries) \
  {Kind::kind, #kind, fields, countField, entries},
    VX_STREAM_KINDS(VX_KIND_INFO)
#undef VX_KIND_INFO
};
inline constexpr std::size_t kKindCount = std::size(kKinds);

constexpr const KindInfo& InfoOf(Kind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

// Calls `visit(std::integral_constant<Kind, K>{})` for every kind K, in order.
template <typename Visit>
constexpr void ForEachKind(Visit&& visit) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (visit(std::integral_constant<Kind, static_cast<Kind>(I)>{}), ...);
  }
  (std::make_index_sequence<kKindCount>{});
}

// True for a chapter entry's name, "Entry01Start" to "Entry32Title".
constexpr bool IsEntryField(std::string_view name) {
  if (name.size() != 12 || name.substr(0, 5) != "Entry") return false;
  if (name[5] < '0' || name[5] > '9' || name[6] < '0' || name[6] > '9') return false;
  const int number = (name[5] - '0') * 10 + (name[6] - '0');
  const std::string_view part = name.substr(7);
  return number >= 1 && number <= kMaxListedEntries && (part == "Start" || part == "Title");
}

// True when the kind's section of the catalogue lists the name.
constexpr bool IsSectionField(Kind kind, std::string_view name) {
  const KindInfo& info = InfoOf(kind);
  for (const CatalogueEntry& entry : info.fields)
    if (entry.name == name) return true;
  return info.numberedEntries && (name == "EntryCount" || IsEntryField(name));
}

// True when some section lists the name.
constexpr bool IsCatalogued(std::string_view name) {
  for (const KindInfo& info : kKinds)
    if (IsSectionField(info.kind, name)) return true;
  return false;
}

namespace detail {

constexpr bool KindsAreInOrder() {
  for (std::size_t k = 0; k < kKindCount; ++k)
    if (static_cast<std::size_t>(kKinds[k].kind) != k) return false;
  return true;
}

// Every kind's streams are counted in their own section and, but General's, in General's.
constexpr bool CountsAreCatalogued() {
  for (const KindInfo& info : kKinds) {
    if (!IsSectionField(info.kind, "Count")) return false;
    if (info.kind != Kind::General && !IsSectionField(Kind::General, info.countField)) return false;
  }
  return kKinds[0].kind == Kind::General && kKinds[0].countField.empty();
}

}  // namespace detail

static_assert(detail::KindsAreInOrder(), "the kinds' table is in the order of the enumeration");
static_assert(detail::CountsAreCatalogued(), "every count field is a field of its section");

}  // namespace vxa
