// Golden tables for container fixtures: every stream of a file, each with every field it holds.
// A catalogue field that a stream's entry does not list must be absent, so a stray value fails
// as surely as a missing one.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "FixtureSupport.h"
#include "core/Catalogue.h"

namespace vxa::test {

using FieldMap = std::map<std::string, std::string>;

struct GoldenStream {
  Kind kind;
  FieldMap fields;
};

// streams[0] is the General stream; the others in their order within each kind.
struct GoldenFile {
  const char* fixture;
  std::vector<GoldenStream> streams;
};

// A copy of `fields` with `changes` applied; an empty value removes the field.
inline FieldMap With(FieldMap fields, const FieldMap& changes) {
  for (const auto& [name, value] : changes) {
    if (value.empty())
      fields.erase(name);
    else
      fields[name] = value;
  }
  return fields;
}

// Fields the analyser fills for every file whatever the format: the file system's, the counts,
// and the overall bit rate it derives from the size and the duration.
inline bool IsAnalyserField(Kind kind, std::string_view name) {
  if (name == "Count") return true;
  if (kind != Kind::General) return false;
  return name == "CompleteName" || name == "FolderName" || name == "FileName" ||
         name == "FileExtension" || name == "FileSize" || name == "OverallBitRate" ||
         (name.size() > 5 && name.substr(name.size() - 5) == "Count");
}

inline void ExpectGolden(const GoldenFile& golden) {
  const MediaReport report = AnalyseFixture(golden.fixture);
  ASSERT_FALSE(golden.streams.empty());
  ASSERT_EQ(golden.streams[0].kind, Kind::General);
  std::map<Kind, std::size_t> counts;
  for (const GoldenStream& stream : golden.streams) {
    const std::size_t number = stream.kind == Kind::General ? 0 : counts[stream.kind]++;
    for (const FieldInfo& field : CatalogueSection(stream.kind).fields) {
      if (IsAnalyserField(stream.kind, field.name)) continue;
      const auto found = stream.fields.find(field.name);
      const std::string want = found == stream.fields.end() ? std::string() : found->second;
      EXPECT_EQ(FieldOf(report, stream.kind, number, field.name), want)
          << CatalogueSection(stream.kind).name << " " << number << " " << field.name;
    }
    for (const auto& [name, value] : stream.fields) {
      bool listed = false;
      for (const FieldInfo& field : CatalogueSection(stream.kind).fields)
        listed |= field.name == name;
      EXPECT_TRUE(listed) << "not a catalogue field: " << name;
    }
  }
  for (const Kind kind :
       {Kind::Video, Kind::Audio, Kind::Text, Kind::Chapters, Kind::Image, Kind::Menu})
    EXPECT_EQ(report.Count(kind), counts[kind]) << CatalogueSection(kind).name << " streams";
}

// Test output names the fixture rather than dumping the case's bytes.
inline void PrintTo(const GoldenFile& golden, std::ostream* out) { *out << golden.fixture; }

inline std::string GoldenName(const testing::TestParamInfo<GoldenFile>& info) {
  std::string name = info.param.fixture;
  name = name.substr(name.find('/') + 1);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

}  // namespace vxa::test
