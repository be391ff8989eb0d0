// Random access to the bytes of the file being analysed. Each parser reads the structure it needs
// wherever it lies and steps over bulk data by position, so a 2 GB file costs about what a 100 KB
// one does; a safety cap stops a hostile file from making one analysis read a whole disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ByteReader.h"

namespace vxa {

// Safety cap on the bytes one analysis reads from a file, the head included. No real file comes
// near it: the largest reads are the sample-size and timing tables of long MP4 files, summed up to
// a million entries each (4 to 8 MiB a table).
inline constexpr std::size_t kMaxBytesPerFile = 256u << 20;
// The start of the file, kept once read: recognisers and most headers live there. It is read a
// page at a time as it is touched, so a format whose headers take a few hundred bytes reads one
// page, not the whole head.
inline constexpr std::size_t kHeadSize = 64u << 10;
inline constexpr std::size_t kHeadPageSize = 4u << 10;

class Source {
 public:
  virtual ~Source() = default;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  std::uint64_t Size() const { return size_; }
  // The first bytes of the file (up to kHeadSize, fewer for a smaller file).
  Bytes Head() { return Prefix(kHeadSize); }
  // The first `count` bytes (at most kHeadSize; fewer for a smaller file), reading only the pages
  // of the head they lie on. What Head() and Prefix() return stays valid as long as the source.
  Bytes Prefix(std::size_t count);
  // Up to `count` bytes from `offset`: fewer at the end of the data or once the cap is reached.
  std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count);
  // The same, appended to `bytes` (a window that steps through the file keeps its storage);
  // returns how many bytes were appended.
  std::size_t ReadAppend(std::uint64_t offset, std::size_t count, std::vector<std::uint8_t>& bytes);
  // Bytes taken from the file so far, and whether a read was cut short by the safety cap.
  std::size_t BytesRead() const { return bytesRead_; }
  bool CapReached() const { return capReached_; }

 protected:
  explicit Source(std::uint64_t size) : size_(size) {}
  // Reads up to `count` bytes at `offset` into `target`; returns how many it read.
  virtual std::size_t ReadRaw(std::uint64_t offset, std::uint8_t* target, std::size_t count) = 0;

 private:
  std::size_t Fetch(std::uint64_t offset, std::uint8_t* target, std::size_t count);
  void AllocateHead();
  // Reads the pages of the head that bytes [offset, end) lie on and are not read yet, each run of
  // them in one call; a short read ends the head there.
  void LoadHead(std::size_t offset, std::size_t end);

  static constexpr std::size_t kHeadPages = kHeadSize / kHeadPageSize;
  static_assert(kHeadPages <= 32, "one bit per page in headPages_");

  std::uint64_t size_;
  // The head's bytes, allocated once (so that what Prefix returned stays in place) and filled a
  // page at a time; headEnd_ is where it ends, the file's size or a short read.
  std::unique_ptr<std::uint8_t[]> head_;
  std::size_t headEnd_ = 0;
  std::uint32_t headPages_ = 0;  // bit n: page n is read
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
