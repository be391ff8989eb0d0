// What one analysis found: streams of each kind, each a list of named fields with UTF-8 values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vxa {

// Stream kinds, in the order and with the ordinals of the library's interface.
enum class Kind { General, Video, Audio, Text, Chapters, Image, Menu };
inline constexpr std::size_t kKindCount = 7;

class StreamFields {
 public:
  // Sets a field; an empty value removes it, so "not found" and "empty" read the same.
  void Set(std::string_view name, std::string value);
  void Set(std::string_view name, const char* value) { Set(name, std::string(value)); }
  // The field's value, or null when it is not set.
  const std::string* Find(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  const std::vector<std::pair<std::string, std::string>>& All() const { return fields_; }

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
