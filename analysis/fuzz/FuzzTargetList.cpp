// The build makes one fuzz target per format; this checks its list against the dispatcher's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "FormatParser.h"

namespace {

// Each format the dispatcher knows has a fuzz target of its own.
TEST(FuzzReplay, EveryFormatHasAFuzzTarget) {
  std::vector<std::string> targets;
  const std::string_view list = VX_FUZZ_FORMAT_LIST;
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t end = std::min(list.find('|', start), list.size());
    targets.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> formats;
  for (const vxa::FormatParser* format : vxa::AllFormats()) formats.emplace_back(format->name);
  std::sort(targets.begin(), targets.end());
  std::sort(formats.begin(), formats.end());
  EXPECT_EQ(targets, formats);
}

}  // namespace
