// Random access to the bytes of the file being analysed. Each parser reads the structure it needs
// wherever it lies and steps over bulk data by position, so a 2 GB file costs about what a 100 KB
// one does; a safety cap stops a hostile file from making one analysis read a whole disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ByteReader.h"

namespace vxa {

// Safety cap on the bytes one analysis reads from a file, the head included. No real file comes
// near it: the largest reads are the sample-size and timing tables of long MP4 files, summed up to
// a million entries each (4 to 8 MiB a table).
inline constexpr std::size_t kMaxBytesPerFile = 256u << 20;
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
  // Up to `count` bytes from `offset`: fewer at the end of the data or once the cap is reached.
  std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count);
  // Bytes taken from the file so far, and whether a read was cut short by the safety cap.
  std::size_t BytesRead() const { return bytesRead_; }
  bool CapReached() const { return capReached_; }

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
  bool capReached_ = false;
};

// A source over bytes in memory, for tests and fuzzing; the cap applies as for a file.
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
