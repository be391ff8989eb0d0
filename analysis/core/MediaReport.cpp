/*
 * Stores each stream's fields as name and value pairs in the order they were first set, found by a
 * linear scan, and formats numbers and clock times for them. Count and Find turn a kind known only
 * at run time into the compile-time Streams<K> call by testing each kind in turn.
 */
#include "core/MediaReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vxa {

void StreamFields::SetField(std::string_view name, std::string value) {
  const auto found = std::find_if(fields_.begin(), fields_.end(),
                                  [&](const auto& field) { return field.first == name; });
  // An empty value erases, and a changed value keeps the field's place, so the order stays that of
  // first setting.
  if (value.empty()) {
    if (found != fields_.end()) fields_.erase(found);
  } else if (found != fields_.end()) {
    found->second = std::move(value);
  } else {
    fields_.emplace_back(std::string(name), std::move(value));
  }
}

const std::string* StreamFields::Find(FieldName fieldName) const {
  const std::string_view name = fieldName.View();
  const auto found = std::find_if(fields_.begin(), fields_.end(),
                                  [&](const auto& field) { return field.first == name; });
  return found == fields_.end() ? nullptr : &found->second;
}

void StreamFields::SetAllFields(const StreamFields& other, Merge merge) {
  // The names come from an existing stream, hence Unchecked; KeepExisting skips any name already
  // present.
  for (const auto& [name, value] : other.fields_)
    if (merge == Merge::Replace || !Has(FieldName::Unchecked(name))) SetField(name, value);
}

// Makes the single General stream that General() reaches through front(), so it exists before any
// call.
MediaReport::MediaReport() { std::get<0>(streams_).emplace_back(); }

std::size_t MediaReport::Count(Kind kind) const {
  std::size_t count = 0;
  ForEachKind([&](auto each) {
    if (each == kind) count = Streams<each>().size();
  });
  return count;
}

const StreamFields* MediaReport::Find(Kind kind, std::size_t number) const {
  const StreamFields* found = nullptr;
  ForEachKind([&](auto each) {
    const auto& streams = Streams<each>();
    if (each == kind && number < streams.size()) found = &streams[number];
  });
  return found;
}

std::string Decimal(double value, int decimals) {
  // Infinity or NaN gives empty, which Set then treats as removing the field; Decimal(1.5, 3)
  // gives "1.500".
  if (!std::isfinite(value)) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string ClockText(std::uint64_t milliseconds) {
  char text[48];
  // Example: 3723004 milliseconds give "01:02:03.004".
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu.%03llu",
                static_cast<unsigned long long>(milliseconds / 3600000),
                static_cast<unsigned long long>(milliseconds / 60000 % 60),
                static_cast<unsigned long long>(milliseconds / 1000 % 60),
                static_cast<unsigned long long>(milliseconds % 1000));
  return text;
}

}  // namespace vxa
