// Random access to the bytes of the file being analysed, within a fixed read budget: the analysis
// reads headers only, so a 2 GB file costs about what a 100 KB one does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ByteReader.h"

namespace vxa {

// All bytes one analysis may read from a file, the head included.
inline constexpr std::size_t kReadBudget = 1u << 20;
// The start of the file, read once and kept: recognisers and most headers live there.
inline constexpr std::size_t kHeadSize = 64u << 10;

class Source {
 public:
  virtual ~Source() = default;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  std::uint64_t Size() const { return size_; }
  // The first bytes of the file (up to kHeadSize, fewer for a smaller file).
  Bytes Head();
  // Up to `count` bytes from `offset`: fewer at the end of the data or once the budget is spent.
  std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count);
  // Bytes taken from the file so far, and whether a read was cut short by the budget.
  std::size_t BytesRead() const { return bytesRead_; }
  bool BudgetExhausted() const { return budgetExhausted_; }

 protected:
  explicit Source(std::uint64_t size) : size_(size) {}
  // Reads up to `count` bytes at `offset` into `target`; returns how many it read.
  virtual std::size_t ReadRaw(std::uint64_t offset, std::uint8_t* target, std::size_t count) = 0;

 private:
  std::size_t Fetch(std::uint64_t offset, std::uint8_t* target, std::size_t count);

  std::uint64_t size_;
  std::vector<std::uint8_t> head_;
  bool headRead_ = false;
  std::size_t bytesRead_ = 0;
  bool budgetExhausted_ = false;
};

// A source over bytes in memory, for tests and fuzzing; the budget applies as for a file.
class MemorySource final : public Source {
 public:
  explicit MemorySource(Bytes data) : Source(data.size()), data_(data) {}

 private:
  std::size_t ReadRaw(std::uint64_t offset, std::uint8_t* target, std::size_t count) override;
  Bytes data_;
};

// Opens a file for reading; null when it cannot be opened. The path is UTF-8.
std::unique_ptr<Source> OpenFileSource(const std::string& path);

}  // namespace vxa
