// Bounded reading of untrusted bytes. Reading past the end yields zeros and sets a sticky failure
// flag, so a parser reads a header straight through and tests Failed() at a few checkpoints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vxa {

using Bytes = std::span<const std::uint8_t>;

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(Bytes data) : data_(data) {}

  std::size_t Position() const { return position_; }
  std::size_t Size() const { return data_.size(); }
  std::size_t Remaining() const { return data_.size() - position_; }
  bool Has(std::size_t count) const { return Remaining() >= count; }
  bool AtEnd() const { return position_ == data_.size(); }
  bool Failed() const { return failed_; }

  std::uint8_t U8() { return static_cast<std::uint8_t>(Unsigned(1, false)); }
  std::uint16_t U16BE() { return static_cast<std::uint16_t>(Unsigned(2, true)); }
  std::uint16_t U16LE() { return static_cast<std::uint16_t>(Unsigned(2, false)); }
  std::uint32_t U24BE() { return static_cast<std::uint32_t>(Unsigned(3, true)); }
  std::uint32_t U24LE() { return static_cast<std::uint32_t>(Unsigned(3, false)); }
  std::uint32_t U32BE() { return static_cast<std::uint32_t>(Unsigned(4, true)); }
  std::uint32_t U32LE() { return static_cast<std::uint32_t>(Unsigned(4, false)); }
  std::uint64_t U64BE() { return Unsigned(8, true); }
  std::uint64_t U64LE() { return Unsigned(8, false); }
  // Big-endian unsigned integer of 1 to 8 bytes.
  std::uint64_t UBE(std::size_t width) { return Unsigned(width, true); }
  // Unsigned integer of 1 to 8 bytes in the byte order that the data declares (TIFF, MRC, MIE).
  std::uint64_t U(std::size_t width, bool bigEndian) { return Unsigned(width, bigEndian); }

  // The next `count` bytes, or an empty span (and failure) when fewer remain.
  Bytes Take(std::size_t count) {
    if (!Has(count)) {
      Fail();
      return {};
    }
    const Bytes taken = data_.subspan(position_, count);
    position_ += count;
    return taken;
  }
  std::string_view Text(std::size_t count) {
    const Bytes taken = Take(count);
    return {reinterpret_cast<const char*>(taken.data()), taken.size()};
  }
  // A reader over the next `count` bytes, which this one skips.
  ByteReader Sub(std::size_t count) { return ByteReader(Take(count)); }
  // The bytes not read yet, without consuming them.
  Bytes Rest() const { return data_.subspan(position_); }

  void Skip(std::size_t count) {
    if (!Has(count)) {
      Fail();
      return;
    }
    position_ += count;
  }
  void Seek(std::size_t position) {
    if (position > data_.size()) {
      Fail();
      return;
    }
    position_ = position;
  }

 private:
  void Fail() {
    failed_ = true;
    position_ = data_.size();
  }

  std::uint64_t Unsigned(std::size_t width, bool bigEndian) {
    if (!Has(width)) {
      Fail();
      return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const std::uint64_t byte = data_[position_ + (bigEndian ? i : width - 1 - i)];
      value = (value << 8) | byte;
    }
    position_ += width;
    return value;
  }

  Bytes data_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

}  // namespace vxa
