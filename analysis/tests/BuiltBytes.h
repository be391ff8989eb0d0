// Files built by the tests from published layouts: big- and little-endian numbers, text and
// padding appended to a byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vxa::test {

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
