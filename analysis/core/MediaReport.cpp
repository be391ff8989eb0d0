#include "core/MediaReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vxa {

void StreamFields::Set(FieldName fieldName, std::string value) {
  const std::string_view name = fieldName.View();
  const auto found = std::find_if(fields_.begin(), fields_.end(),
                                  [&](const auto& field) { return field.first == name; });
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

void StreamFields::SetAll(const StreamFields& other, Merge merge) {
  // The names were checked when they were set there.
  for (const auto& [name, value] : other.fields_) {
    const FieldName field = FieldName::Unchecked(name);
    if (merge == Merge::Replace || !Has(field)) Set(field, value);
  }
}

MediaReport::MediaReport() { streams_[0].emplace_back(); }

StreamFields& MediaReport::Add(Kind kind) {
  if (kind == Kind::General) return General();
  return streams_[Index(kind)].emplace_back();
}

const StreamFields* MediaReport::Find(Kind kind, std::size_t number) const {
  const auto& streams = streams_[Index(kind)];
  return number < streams.size() ? &streams[number] : nullptr;
}

StreamFields* MediaReport::Find(Kind kind, std::size_t number) {
  auto& streams = streams_[Index(kind)];
  return number < streams.size() ? &streams[number] : nullptr;
}

std::string Decimal(double value, int decimals) {
  if (!std::isfinite(value)) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string ClockText(std::uint64_t milliseconds) {
  char text[48];
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu.%03llu",
                static_cast<unsigned long long>(milliseconds / 3600000),
                static_cast<unsigned long long>(milliseconds / 60000 % 60),
                static_cast<unsigned long long>(milliseconds / 1000 % 60),
                static_cast<unsigned long long>(milliseconds % 1000));
  return text;
}

}  // namespace vxa
