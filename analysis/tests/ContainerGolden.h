// Golden tables for every format's fixtures (containers, audio files and images alike) and for
// files the tests build in memory: every stream of a file, each with every field it holds. A
// catalogue field that a stream's entry does not list must be absent, so a stray value fails as
// surely as a missing one.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "FixtureSupport.h"
#include "core/ByteReader.h"
#include "core/Catalogue.h"
#include "core/Source.h"
#include "formats/Analyser.h"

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

// General fields that follow from where the fixture lies, not from its bytes: not checked.
inline bool IsFileSystemField(Kind kind, std::string_view name) {
  return kind == Kind::General &&
         (name == "CompleteName" || name == "FolderName" || name == "FileName" ||
          name == "FileExtension" || name == "FileSize");
}

// The counts: each stream's Count, and General's StreamCount and count of each kind. They are
// checked against the streams a table lists rather than listed in it.
inline bool IsCountField(Kind kind, std::string_view name) {
  if (name == "Count") return true;
  if (kind != Kind::General) return false;
  for (const KindInfo& info : kKinds)
    if (info.kind != Kind::General && name == info.countField) return true;
  return name == "StreamCount";
}

inline std::string CountText(std::size_t count) {
  return count == 0 ? std::string() : std::to_string(count);
}

// Every stream of `report` against `streams` (General first, the others in their order within
// each kind): each field listed has its value, each catalogue field not listed is absent (the
// overall bit rate as any other), no stream is missing or extra, and the counts are those of the
// streams listed.
inline void ExpectReport(const MediaReport& report, const std::vector<GoldenStream>& streams) {
  ASSERT_FALSE(streams.empty());
  ASSERT_EQ(streams[0].kind, Kind::General);
  std::map<Kind, std::size_t> counts;
  for (const GoldenStream& stream : streams) {
    const std::size_t number = stream.kind == Kind::General ? 0 : counts[stream.kind]++;
    for (const FieldInfo& field : CatalogueSection(stream.kind).fields) {
      if (IsFileSystemField(stream.kind, field.name) || IsCountField(stream.kind, field.name))
        continue;
      const auto found = stream.fields.find(field.name);
      const std::string want = found == stream.fields.end() ? std::string() : found->second;
      EXPECT_EQ(FieldOf(report, stream.kind, number, field.name), want)
          << CatalogueSection(stream.kind).name << " " << number << " " << field.name;
    }
    for (const auto& [name, value] : stream.fields) {
      bool listed = false;
      for (const FieldInfo& field : CatalogueSection(stream.kind).fields)
        listed |= field.name == name && !IsFileSystemField(stream.kind, name) &&
                  !IsCountField(stream.kind, name);
      EXPECT_TRUE(listed) << "not a catalogue field that a table lists: " << name;
    }
  }
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Count"), "1");
  std::size_t others = 0;
  for (const KindInfo& info : kKinds) {
    if (info.kind == Kind::General) continue;
    const Kind kind = info.kind;
    const std::string_view section = info.section;
    const std::size_t count = counts[kind];
    others += count;
    EXPECT_EQ(report.Count(kind), count) << section << " streams";
    EXPECT_EQ(FieldOf(report, Kind::General, 0, std::string(info.countField)), CountText(count))
        << "General " << info.countField;
    for (std::size_t number = 0; number < count; ++number)
      EXPECT_EQ(FieldOf(report, kind, number, "Count"), CountText(count))
          << section << " " << number << " Count";
  }
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "StreamCount"), CountText(others))
      << "General StreamCount";
}

// Stream `number` of the kind holds every catalogue field as `expected`'s does (a file read behind
// a tag, say, against the same file read plain).
inline void ExpectSameStream(const MediaReport& actual, const MediaReport& expected, Kind kind,
                             std::size_t number = 0) {
  for (const FieldInfo& field : CatalogueSection(kind).fields)
    EXPECT_EQ(FieldOf(actual, kind, number, field.name),
              FieldOf(expected, kind, number, field.name))
        << CatalogueSection(kind).name << " " << number << " " << field.name;
}

// A committed fixture's report against its golden table.
inline void ExpectGolden(const GoldenFile& golden) {
  ExpectReport(AnalyseFixture(golden.fixture), golden.streams);
}

// The report of a file built in memory by a test.
inline MediaReport AnalyseBytes(Bytes bytes) {
  MemorySource source(bytes);
  return AnalyseSource(source);
}
inline MediaReport AnalyseBytes(std::string_view bytes) {
  return AnalyseBytes(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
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
