// Bounded reading of bit fields (codec configurations, frame headers), most significant bit first.
// Like ByteReader, reading past the end yields zeros and sets a sticky failure flag.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ByteReader.h"

namespace vxa {

class BitReader {
 public:
  explicit BitReader(Bytes data) : data_(data) {}

  std::size_t BitsRemaining() const { return data_.size() * 8 - position_; }
  bool Failed() const { return failed_; }

  // The next `count` bits (0 to 32) as an unsigned number.
  std::uint32_t Bits(unsigned count) {
    if (count > 32 || BitsRemaining() < count) {
      Fail();
      return 0;
    }
    std::uint32_t value = 0;
    for (unsigned i = 0; i < count; ++i, ++position_) {
      const unsigned bit = (data_[position_ / 8] >> (7 - position_ % 8)) & 1u;
      value = (value << 1) | bit;
    }
    return value;
  }
  bool Flag() { return Bits(1) != 0; }

  void Skip(std::size_t count) {
    if (BitsRemaining() < count) {
      Fail();
      return;
    }
    position_ += count;
  }

  // Unsigned Exp-Golomb code (H.264/H.265 ue(v)); more than 31 leading zeros is malformed.
  std::uint32_t ExpGolomb() {
    unsigned zeros = 0;
    while (!Failed() && !Flag()) {
      if (++zeros > 31) {
        Fail();
        return 0;
      }
    }
    if (Failed()) return 0;
    return static_cast<std::uint32_t>((std::uint64_t{1} << zeros) - 1 + Bits(zeros));
  }
  // Signed Exp-Golomb code (se(v)): 1, -1, 2, -2, ... for codes 1, 2, 3, 4, ...
  std::int32_t SignedExpGolomb() {
    const std::uint32_t code = ExpGolomb();
    const std::int64_t magnitude = (static_cast<std::int64_t>(code) + 1) / 2;
    return static_cast<std::int32_t>(code % 2 ? magnitude : -magnitude);
  }

 private:
  void Fail() {
    failed_ = true;
    position_ = data_.size() * 8;
  }

  Bytes data_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

}  // namespace vxa
