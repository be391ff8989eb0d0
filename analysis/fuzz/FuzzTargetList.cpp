// The build makes one libFuzzer program per target; this checks its lists against the targets the
// library has, so a new parser or codec unit cannot go without a fuzz program.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzTargets.h"
#include "formats/FormatParser.h"

namespace {

std::vector<std::string> Sorted(std::string_view list) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t end = std::min(list.find('|', start), list.size());
    names.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FuzzTargetList, EveryFormatHasAFuzzProgram) {
  std::vector<std::string> formats;
  for (const vxa::FormatParser* format : vxa::AllFormats()) formats.emplace_back(format->name);
  std::sort(formats.begin(), formats.end());
  EXPECT_EQ(Sorted(VX_FUZZ_FORMAT_LIST), formats);
}

TEST(FuzzTargetList, EveryCodecUnitHasAFuzzProgram) {
  std::vector<std::string> units(vxa::fuzz::CodecUnits().begin(), vxa::fuzz::CodecUnits().end());
  std::sort(units.begin(), units.end());
  EXPECT_EQ(Sorted(VX_FUZZ_CODEC_LIST), units);
}

}  // namespace
