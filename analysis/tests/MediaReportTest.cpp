// The report's streams typed by their kind: each kind's streams are kept apart and found under
// their kind alone, and a stream whose kind is chosen while the library runs is the stream of
// that kind.
#include <gtest/gtest.h>

#include <string>

#include "core/MediaReport.h"

namespace vxa {
namespace {

std::string FieldOf(const StreamFields* stream, FieldName name) {
  const std::string* value = stream == nullptr ? nullptr : stream->Find(name);
  return value == nullptr ? std::string() : *value;
}

TEST(MediaReport, StreamsAddedAsAKindAreFoundUnderThatKindInOrder) {
  MediaReport report;
  // Every kind gets as many streams as its ordinal plus one (General has its one), each marked
  // with its kind and number.
  ForEachKind([&](auto kind) {
    const std::size_t ordinal = static_cast<std::size_t>(kind());
    for (std::size_t n = 0; n < (kind == Kind::General ? 1 : ordinal + 1); ++n)
      report.Add<kind>().Set("Count", std::to_string(ordinal) + "." + std::to_string(n));
  });
  for (const KindInfo& info : kKinds) {
    const std::size_t ordinal = static_cast<std::size_t>(info.kind);
    const std::size_t count = info.kind == Kind::General ? 1 : ordinal + 1;
    EXPECT_EQ(report.Count(info.kind), count) << info.section;
    for (std::size_t n = 0; n < count; ++n)
      EXPECT_EQ(FieldOf(report.Find(info.kind, n), "Count"),
                std::to_string(ordinal) + "." + std::to_string(n))
          << info.section << " " << n;
    EXPECT_EQ(report.Find(info.kind, count), nullptr) << info.section;
  }
}

TEST(MediaReport, AStreamOfAKindChosenAtRunTimeIsThatKindsStream) {
  MediaReport report;
  const auto audio = report.Add<Kind::Video, Kind::Audio, Kind::Text>(Kind::Audio);
  ASSERT_TRUE(audio);
  audio.Set("Language", "ger");
  ASSERT_NE(audio.As<Kind::Audio>(), nullptr);
  EXPECT_EQ(audio.As<Kind::Video>(), nullptr);
  EXPECT_TRUE(static_cast<bool>(audio.Among<Kind::Video, Kind::Audio>()));
  EXPECT_FALSE(static_cast<bool>(audio.Among<Kind::Video, Kind::Text>()));
  audio.As<Kind::Audio>()->Set("Channels", "2");
  EXPECT_EQ(report.Count(Kind::Audio), 1u);
  EXPECT_EQ(report.Count(Kind::Video), 0u);
  EXPECT_EQ(FieldOf(report.Find(Kind::Audio, 0), "Language"), "ger");
  EXPECT_EQ(FieldOf(report.Find(Kind::Audio, 0), "Channels"), "2");

  // A kind outside those the code allows for adds no stream, and its empty stream sets nothing.
  const auto none = report.Add<Kind::Video, Kind::Audio>(Kind::Image);
  EXPECT_FALSE(none);
  none.Set("Format", "PNG");
  EXPECT_EQ(none.As<Kind::Video>(), nullptr);
  EXPECT_EQ(report.Count(Kind::Image), 0u);
  EXPECT_EQ(report.Count(Kind::Video), 0u);
}

}  // namespace
}  // namespace vxa
