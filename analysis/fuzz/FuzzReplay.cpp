// Replays a fuzz target over every seed file (the test fixtures) and every regression input, whole
// and cut at several lengths, so every build and CI run (under Wine too) repeats what the fuzzers
// found. A fault shows as a crash or a sanitizer report naming the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Folders separated by '|', given by the build.
std::vector<std::filesystem::path> CorpusFolders() {
  std::vector<std::filesystem::path> folders;
  const std::string_view list = VX_FUZZ_CORPUS;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find('|', start), list.size());
    if (end > start) folders.emplace_back(std::string(list.substr(start, end - start)));
    start = end + 1;
  }
  return folders;
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Replay(const std::vector<std::uint8_t>& bytes) {
  // A copy of exactly `size` bytes, so reading past the input is an error the sanitizers see.
  const auto run = [&](std::size_t size) {
    const std::vector<std::uint8_t> input(bytes.begin(), bytes.begin() + size);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  };
  run(bytes.size());
  for (std::size_t size = bytes.size() / 2; size > 0; size /= 3) run(size);
}

TEST(FuzzReplay, EverySeedAndRegressionInputRunsClean) {
  std::size_t replayed = 0;
  for (const std::filesystem::path& folder : CorpusFolders()) {
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      SCOPED_TRACE(entry.path().string());
      Replay(ReadAll(entry.path()));
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0u) << "no seed or regression file found";
}

}  // namespace
