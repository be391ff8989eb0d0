// A file of any size made of segments of real bytes, zeros elsewhere: large files for tests
// without disk or memory to match, whose bytes read are counted as for a real file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/Source.h"

namespace vxa::test {

class SegmentSource final : public Source {
 public:
  SegmentSource(std::uint64_t size, std::vector<std::pair<std::uint64_t, std::string>> segments)
      : Source(size), segments_(std::move(segments)) {}

 private:
  std::size_t ReadRaw(std::uint64_t offset, std::uint8_t* target, std::size_t count) override {
    if (offset >= Size()) return 0;
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, Size() - offset));
    std::memset(target, 0, count);
    for (const auto& [start, bytes] : segments_) {
      const std::uint64_t end = start + bytes.size();
      const std::uint64_t from = std::max(start, offset);
      const std::uint64_t to = std::min(end, offset + count);
      if (from < to)
        std::memcpy(target + (from - offset), bytes.data() + (from - start),
                    static_cast<std::size_t>(to - from));
    }
    return count;
  }
  std::vector<std::pair<std::uint64_t, std::string>> segments_;
};

}  // namespace vxa::test
