// What one analysis found: streams of each kind, each a list of named fields with UTF-8 values.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/CatalogueFields.h"

namespace vxa {

// Stream kinds, in the order and with the ordinals of the library's interface.
enum class Kind { General, Video, Audio, Text, Chapters, Image, Menu };
inline constexpr std::size_t kKindCount = static_cast<std::size_t>(Kind::Menu) + 1;

// Clang 14 mis-destroys temporaries in expressions that hold an immediate invocation (a string
// argument beside a consteval-built name was freed twice in the fuzz build), so there the check
// is made by the other compilers alone.
#if defined(__clang__) && __clang_major__ < 15
#define VX_FIELD_NAME_EVAL constexpr
#define VX_FIELD_NAME_CATALOGUED(name) (!std::is_constant_evaluated() || detail::IsCatalogued(name))
#else
#define VX_FIELD_NAME_EVAL consteval
#define VX_FIELD_NAME_CATALOGUED(name) detail::IsCatalogued(name)
#endif

namespace detail {

// True for a chapter entry's name, "Entry01Start" to "Entry32Title".
constexpr bool IsEntryField(std::string_view name) {
  if (name.size() != 12 || name.substr(0, 5) != "Entry") return false;
  if (name[5] < '0' || name[5] > '9' || name[6] < '0' || name[6] > '9') return false;
  const int number = (name[5] - '0') * 10 + (name[6] - '0');
  const std::string_view part = name.substr(7);
  return number >= 1 && number <= kMaxListedEntries && (part == "Start" || part == "Title");
}

constexpr bool IsCatalogued(std::string_view name) {
  for (const auto& section :
       {std::span<const CatalogueEntry>(kGeneralFields),
        std::span<const CatalogueEntry>(kVideoFields),
        std::span<const CatalogueEntry>(kAudioFields), std::span<const CatalogueEntry>(kTextFields),
        std::span<const CatalogueEntry>(kChaptersFields),
        std::span<const CatalogueEntry>(kImageFields),
        std::span<const CatalogueEntry>(kMenuFields)})
    for (const CatalogueEntry& entry : section)
      if (entry.name == name) return true;
  return name == "EntryCount" || IsEntryField(name);
}

}  // namespace detail

// The name of a catalogued field. Written in the code, it is checked against the catalogue when
// the code is compiled: a misspelled or uncatalogued name does not compile. A name made while
// the library runs (a numbered chapter entry, a caller's query) goes through Unchecked.
class FieldName {
 public:
  template <std::size_t N>
  VX_FIELD_NAME_EVAL FieldName(
      const char (&name)[N])  // NOLINT(google-explicit-constructor): literals
      : FieldName(std::string_view(name, N - 1)) {}
  VX_FIELD_NAME_EVAL FieldName(std::string_view name)
      : name_(name) {  // NOLINT(google-explicit-constructor)
    if (!VX_FIELD_NAME_CATALOGUED(name))
      throw "not a field of the catalogue (core/CatalogueFields.h)";
  }
  // No field: what a table gives for what it does not map.
  constexpr FieldName() = default;
  // A name known only at run time; it need not be catalogued (a lookup of it then finds nothing).
  static FieldName Unchecked(std::string_view name) { return FieldName(name, 0); }

  constexpr std::string_view View() const { return name_; }
  constexpr bool empty() const { return name_.empty(); }
  friend constexpr bool operator==(FieldName a, FieldName b) { return a.name_ == b.name_; }
  friend constexpr auto operator<=>(FieldName a, FieldName b) { return a.name_ <=> b.name_; }

 private:
  constexpr FieldName(std::string_view name, int /*unchecked*/) : name_(name) {}
  std::string_view name_;
};

class StreamFields {
 public:
  // Sets a field; an empty value removes it, so "not found" and "empty" read the same.
  void Set(FieldName name, std::string value);
  void Set(FieldName name, const char* value) { Set(name, std::string(value)); }
  // The field's value, or null when it is not set.
  const std::string* Find(FieldName name) const;
  bool Has(FieldName name) const { return Find(name) != nullptr; }
  const std::vector<std::pair<std::string, std::string>>& All() const { return fields_; }
  // Sets the fields of `other` here: over the ones already set, or only where none is.
  enum class Merge { Replace, KeepExisting };
  void SetAll(const StreamFields& other, Merge merge);

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

class MediaReport {
 public:
  MediaReport();
  StreamFields& General() { return streams_[0].front(); }
  const StreamFields& General() const { return streams_[0].front(); }
  // Appends a stream of the kind (General has exactly one, made here) and returns it.
  StreamFields& Add(Kind kind);
  std::size_t Count(Kind kind) const { return streams_[Index(kind)].size(); }
  // The stream, or null when there is no such one.
  const StreamFields* Find(Kind kind, std::size_t number) const;
  StreamFields* Find(Kind kind, std::size_t number);

 private:
  static std::size_t Index(Kind kind) { return static_cast<std::size_t>(kind); }
  // A deque keeps the streams already handed out in place when more are added.
  std::array<std::deque<StreamFields>, kKindCount> streams_;
};

// Number formatting shared by the parsers: integers as decimal, fractions to `decimals` places.
std::string Decimal(double value, int decimals);

// A time as a clock reads it, "HH:MM:SS.mmm" (hours beyond 99 in full), as chapter starts show.
std::string ClockText(std::uint64_t milliseconds);

}  // namespace vxa
