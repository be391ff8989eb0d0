// Tracker modules (MOD, S3M, XM, IT): golden tables of the fixtures that forge-modules.py
// writes from the published layouts, their play times cross-checked with ffprobe (libopenmpt:
// the same times to the millisecond, the damaged copies included), and the order-list walk
// on its own for the songs that loop, skip or break.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "ContainerGolden.h"
#include "formats/modules/ModulePlayback.h"

namespace vxa::test {
namespace {

FieldMap Module(const char* format, const char* duration, FieldMap changes) {
  return With({{"Format", format}, {"Duration", duration}}, changes);
}

std::vector<GoldenFile> Files() {
  const FieldMap protracker = {{"Title", "Mod Title"}, {"Encoder", "ProTracker"}};
  const FieldMap protrackerAudio = {
      {"CodecID", "M.K."}, {"Channels", "4"}, {"PatternCount", "2"}, {"SampleCount", "2"}};
  return {
      // Speed 3 and tempo 150 (3.2 s a pattern), a row played four times and a break.
      {"modules/protracker-mk.mod",
       {{Kind::General, Module("MOD", "8150", With(protracker, {{"OverallBitRate", "3098"}}))},
        {Kind::Audio, Module("MOD", "8150", protrackerAudio)}}},
      // A jump back to the first order: once through, 9 rows.
      {"modules/8chn-loop.mod",
       {{Kind::General,
         Module("MOD", "1080",
                {{"Title", "Eight"}, {"Encoder", "FastTracker"}, {"OverallBitRate", "23378"}})},
        {Kind::Audio, Module("MOD", "1080",
                             {{"CodecID", "8CHN"},
                              {"Channels", "8"},
                              {"PatternCount", "1"},
                              {"SampleCount", "2"}})}}},
      {"modules/12ch.mod",
       {{Kind::General,
         Module("MOD", "7680",
                {{"Title", "Twelve"}, {"Encoder", "FastTracker 2"}, {"OverallBitRate", "4354"}})},
        {Kind::Audio, Module("MOD", "7680",
                             {{"CodecID", "12CH"},
                              {"Channels", "12"},
                              {"PatternCount", "1"},
                              {"SampleCount", "2"}})}}},
      {"modules/soundtracker-15.mod",
       {{Kind::General,
         Module("MOD", "7680",
                {{"Title", "Old Song"}, {"Encoder", "Soundtracker"}, {"OverallBitRate", "1717"}})},
        {Kind::Audio,
         Module("MOD", "7680", {{"Channels", "4"}, {"PatternCount", "1"}, {"SampleCount", "2"}})}}},
      // Cut in the first pattern: its rows past the cut and the missing second are empty.
      {"modules/bad-cut-in-pattern.mod",
       {{Kind::General, Module("MOD", "9600", With(protracker, {{"OverallBitRate", "1153"}}))},
        {Kind::Audio, Module("MOD", "9600", protrackerAudio)}}},
      // Orders 0, a skip marker, 1, the end marker.
      {"modules/scream-tracker.s3m",
       {{Kind::General, Module("S3M", "8480",
                               {{"Title", "S3m Title"},
                                {"Encoder", "Scream Tracker 3.20"},
                                {"OverallBitRate", "408"}})},
        {Kind::Audio,
         Module("S3M", "8480", {{"Channels", "4"}, {"PatternCount", "2"}, {"SampleCount", "2"}})}}},
      // Its only order jumps to itself at the first row.
      {"modules/bad-order-loop.s3m",
       {{Kind::General,
         Module(
             "S3M", "120",
             {{"Title", "Loop"}, {"Encoder", "Scream Tracker 3.20"}, {"OverallBitRate", "23467"}})},
        {Kind::Audio,
         Module("S3M", "120", {{"Channels", "4"}, {"PatternCount", "1"}, {"SampleCount", "2"}})}}},
      {"modules/fasttracker.xm",
       {{Kind::General, Module("XM", "5625",
                               {{"FormatVersion", "1.04"},
                                {"Title", "Xm Title"},
                                {"Encoder", "FastTracker v2.00"},
                                {"OverallBitRate", "1283"}})},
        {Kind::Audio, Module("XM", "5625",
                             {{"Channels", "4"},
                              {"PatternCount", "2"},
                              {"InstrumentCount", "2"},
                              {"SampleCount", "1"}})}}},
      {"modules/bad-cut-in-header.xm",
       {{Kind::General,
         {{"Format", "XM"},
          {"FormatVersion", "1.04"},
          {"Title", "Xm Title"},
          {"Encoder", "FastTracker v2.00"}}},
        {Kind::Audio, {{"Format", "XM"}}}}},
      {"modules/impulse-tracker.it",
       {{Kind::General, Module("IT", "4500",
                               {{"FormatVersion", "2.00"},
                                {"Title", "It Title"},
                                {"Encoder", "Impulse Tracker 2.14"},
                                {"OverallBitRate", "1877"}})},
        {Kind::Audio, Module("IT", "4500",
                             {{"Channels", "8"},
                              {"PatternCount", "2"},
                              {"InstrumentCount", "1"},
                              {"SampleCount", "2"}})}}},
      // 200 patterns claimed, two in the file: the count as given, the time from the two.
      {"modules/bad-pattern-count.it",
       {{Kind::General, Module("IT", "4500",
                               {{"FormatVersion", "2.00"},
                                {"Title", "Counts"},
                                {"Encoder", "Impulse Tracker 2.14"},
                                {"OverallBitRate", "1877"}})},
        {Kind::Audio, Module("IT", "4500",
                             {{"Channels", "8"},
                              {"PatternCount", "200"},
                              {"InstrumentCount", "1"},
                              {"SampleCount", "2"}})}}},
  };
}

class ModulesGolden : public testing::TestWithParam<GoldenFile> {};
TEST_P(ModulesGolden, EveryStreamHasEveryField) { ExpectGolden(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Modules, ModulesGolden, testing::ValuesIn(Files()), GoldenName);

// At speed 6 and tempo 125 a row lasts 0.12 s.
TEST(ModulePlayback, EndsAtTheListsEndOrWhereTheSongLoops) {
  using modules::PatternTiming;
  using modules::RowTiming;
  PatternTiming plain(4);
  PatternTiming jumpsToStart(4);
  jumpsToStart[1].jumpOrder = 0;
  PatternTiming breaksPastItsRows(4);
  breaksPastItsRows[0].breakRow = 60;  // past the next pattern's rows: its first row
  PatternTiming breaksToRowTwo(4);
  breaksToRowTwo[3].breakRow = 2;
  PatternTiming jumpsPastTheList(4);
  jumpsPastTheList[0].jumpOrder = 99;
  const std::map<int, PatternTiming*> patterns = {{0, &plain},
                                                  {1, &jumpsToStart},
                                                  {2, &breaksPastItsRows},
                                                  {3, &breaksToRowTwo},
                                                  {4, &jumpsPastTheList}};
  std::map<int, int> reads;
  const auto find = [&](int number) -> std::optional<PatternTiming> {
    ++reads[number];
    const auto found = patterns.find(number);
    if (found == patterns.end()) return std::nullopt;
    return *found->second;
  };
  const struct {
    std::vector<int> orders;
    double seconds;
  } cases[] = {
      {{0, 0}, 8 * 0.12},
      {{0, 1, 0}, 6 * 0.12},  // back to order 0, row 0: played already
      {{1}, 2 * 0.12},        // a pattern that jumps to its own order
      {{2, 0}, 5 * 0.12},     // a break past the rows: the next one from row 0
      {{3, 3}, 6 * 0.12},     // order 1 from row 2, then its break again to row 2
      {{0, modules::kOrderSkip, 0}, 8 * 0.12},
      {{0, modules::kOrderEnd, 0}, 4 * 0.12},
      {{modules::kOrderSkip, modules::kOrderSkip}, 0},
      {{4, 0}, 0.12},    // a jump past the list ends the song
      {{7}, 64 * 0.12},  // a pattern the file lacks: 64 empty rows
      {{}, 0},
  };
  for (const auto& c : cases) {
    reads.clear();
    EXPECT_NEAR(modules::PlaySeconds(c.orders, find, 6, 125), c.seconds, 1e-9)
        << testing::PrintToString(c.orders);
    // A pattern played again, as in a loop, is not read again.
    for (const auto& [number, count] : reads)
      EXPECT_EQ(count, 1) << "pattern " << number << " of " << testing::PrintToString(c.orders);
  }
}

TEST(ModulePlayback, SpeedTempoAndDelaysChangeTheRowsTime) {
  modules::PatternTiming rows(3);
  rows[0].speed = 3;    // 0.06 s a row from here
  rows[1].tempo = 250;  // 0.03 s
  rows[2].delayRows = 2;
  EXPECT_NEAR(modules::PlaySeconds(
                  {0}, [&](int) { return std::optional(rows); }, 6, 125),
              0.06 + 0.03 + 3 * 0.03, 1e-9);
}

}  // namespace
}  // namespace vxa::test
