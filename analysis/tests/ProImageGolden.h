// Golden tables for the professional and legacy image formats: a report built in memory (from a
// published layout) is held against its streams as ContainerGolden's tables hold a fixture's,
// and a fixture's table is the same check on the fixture's report.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ContainerGolden.h"
#include "core/Source.h"
#include "formats/Analyser.h"

namespace vxa::test {

// Every stream of `report` against `streams` (General first): each field listed has its value,
// each catalogue field not listed is absent, and no stream is missing or extra.
inline void ExpectReport(const MediaReport& report, const std::vector<GoldenStream>& streams) {
  ASSERT_FALSE(streams.empty());
  std::map<Kind, std::size_t> counts;
  for (const GoldenStream& stream : streams) {
    const std::size_t number = stream.kind == Kind::General ? 0 : counts[stream.kind]++;
    for (const FieldInfo& field : CatalogueSection(stream.kind).fields) {
      if (IsAnalyserField(stream.kind, field.name)) continue;
      const auto found = stream.fields.find(field.name);
      const std::string want = found == stream.fields.end() ? std::string() : found->second;
      EXPECT_EQ(FieldOf(report, stream.kind, number, field.name), want)
          << CatalogueSection(stream.kind).name << " " << number << " " << field.name;
    }
  }
  for (const Kind kind :
       {Kind::Video, Kind::Audio, Kind::Text, Kind::Chapters, Kind::Image, Kind::Menu})
    EXPECT_EQ(report.Count(kind), counts[kind]) << CatalogueSection(kind).name << " streams";
}

// The report of a file built in memory.
inline MediaReport AnalyseBytes(const std::vector<std::uint8_t>& bytes) {
  MemorySource source(bytes);
  return AnalyseSource(source);
}

// A General stream naming `format`, and an Image stream of `fields` (its Format included).
inline std::vector<GoldenStream> OneImage(const char* format, FieldMap fields,
                                          FieldMap general = {}) {
  general["Format"] = format;
  return {{Kind::General, general}, {Kind::Image, fields}};
}

// Big- and little-endian numbers appended to a byte buffer, for layouts built by the tests.
struct Bytes8 {
  std::vector<std::uint8_t> data;
  Bytes8& Be(std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i)
      data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
  }
  Bytes8& Le(std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
  }
  Bytes8& Text(std::string_view text) {
    data.insert(data.end(), text.begin(), text.end());
    return *this;
  }
  Bytes8& Zeros(std::size_t count) {
    data.insert(data.end(), count, 0);
    return *this;
  }
};

}  // namespace vxa::test
