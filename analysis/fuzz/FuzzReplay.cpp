// Replays every fuzz target over every seed file (the test fixtures) and every regression input,
// whole and cut at several lengths, so every build and CI run (under Wine too) repeats what the
// fuzzers found. One case per target; a fault shows as a crash or a sanitizer report there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzTargets.h"

namespace {

// Folders separated by '|', given by the build in UTF-8: made paths of the system's own (wide names
// on Windows), so they are found wherever the checkout lies.
std::vector<std::filesystem::path> CorpusFolders() {
  std::vector<std::filesystem::path> folders;
  const std::string_view list = VX_FUZZ_CORPUS;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find('|', start), list.size());
    if (end > start) folders.emplace_back(std::u8string(list.begin() + start, list.begin() + end));
    start = end + 1;
  }
  return folders;
}

struct CorpusFile {
  std::string path;
  std::vector<std::uint8_t> bytes;
};

// Read once for all targets.
const std::vector<CorpusFile>& Corpus() {
  static const std::vector<CorpusFile> files = [] {
    std::vector<CorpusFile> all;
    for (const std::filesystem::path& folder : CorpusFolders()) {
      if (!std::filesystem::is_directory(folder)) continue;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::u8string name = entry.path().u8string();
        all.push_back({{name.begin(), name.end()}, {std::istreambuf_iterator<char>(file), {}}});
      }
    }
    return all;
  }();
  return files;
}

void Replay(const vxa::fuzz::Target& target, const std::vector<std::uint8_t>& bytes) {
  // A copy of exactly `size` bytes, so reading past the input is an error the sanitizers see.
  const auto run = [&](std::size_t size) {
    const std::vector<std::uint8_t> input(bytes.begin(), bytes.begin() + size);
    target.run(target.subject, vxa::Bytes(input.data(), input.size()));
  };
  run(bytes.size());
  for (std::size_t size = bytes.size() / 2; size > 0; size /= 3) run(size);
}

std::vector<std::string> TargetIds() {
  std::vector<std::string> ids;
  for (const vxa::fuzz::Target& target : vxa::fuzz::AllTargets()) ids.push_back(target.id);
  return ids;
}

class FuzzReplay : public testing::TestWithParam<std::string> {};

TEST(FuzzCorpus, EveryFolderHasFiles) {
  for (const std::filesystem::path& folder : CorpusFolders())
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
  EXPECT_FALSE(Corpus().empty()) << "no seed or regression file found";
}

TEST_P(FuzzReplay, EverySeedAndRegressionInputRunsClean) {
  const vxa::fuzz::Target* target = vxa::fuzz::FindTarget(GetParam());
  ASSERT_NE(target, nullptr);
  for (const CorpusFile& file : Corpus()) {
    SCOPED_TRACE(file.path);
    Replay(*target, file.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(TargetIds()),
                         [](const testing::TestParamInfo<std::string>& param) {
                           return param.param;
                         });

}  // namespace
