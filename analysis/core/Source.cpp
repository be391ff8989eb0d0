#include "core/Source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/TextCodec.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vxa {

void Source::AllocateHead() {
  if (head_) return;
  headEnd_ = static_cast<std::size_t>(std::min<std::uint64_t>(size_, kHeadSize));
  // Left uninitialised: only the pages read are ever looked at.
  head_ = std::make_unique_for_overwrite<std::uint8_t[]>(headEnd_);
}

Bytes Source::Prefix(std::size_t count) {
  AllocateHead();
  count = std::min(count, headEnd_);
  LoadHead(0, count);
  return Bytes(head_.get(), std::min(count, headEnd_));
}

void Source::LoadHead(std::size_t offset, std::size_t end) {
  std::size_t page = offset / kHeadPageSize;
  while (page * kHeadPageSize < std::min(end, headEnd_)) {
    if (headPages_ & (1u << page)) {
      ++page;
      continue;
    }
    // A run of pages not read yet, up to the first one read or the end of the range.
    std::size_t last = page + 1;
    while (last * kHeadPageSize < end && last < kHeadPages && !(headPages_ & (1u << last))) ++last;
    const std::size_t start = page * kHeadPageSize;
    const std::size_t length = std::min(last * kHeadPageSize, headEnd_) - start;
    const std::size_t got = Fetch(start, head_.get() + start, length);
    for (std::size_t p = page; p < last; ++p) headPages_ |= 1u << p;
    if (got < length) headEnd_ = start + got;  // the file ends early, or a read failed
    page = last;
  }
}

std::vector<std::uint8_t> Source::Read(std::uint64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes;
  ReadAppend(offset, count, bytes);
  return bytes;
}

std::size_t Source::ReadAppend(std::uint64_t offset, std::size_t count,
                               std::vector<std::uint8_t>& bytes) {
  if (offset >= size_ || count == 0) return 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
  const std::size_t before = bytes.size();
  bytes.resize(before + count);
  std::uint8_t* const target = bytes.data() + before;
  // What lies in the head is copied from it (its pages read first if need be); only the rest is
  // taken from the file.
  std::size_t cached = 0;
  if (offset < kHeadSize) {
    AllocateHead();
    const std::size_t start = static_cast<std::size_t>(offset);
    const std::size_t end = start + std::min(count, kHeadSize - start);
    LoadHead(start, end);
    if (start < headEnd_) {
      cached = std::min(end, headEnd_) - start;
      std::memcpy(target, head_.get() + start, cached);
    }
  }
  const std::size_t got =
      cached < count ? cached + Fetch(offset + cached, target + cached, count - cached) : count;
  bytes.resize(before + got);
  return got;
}

std::size_t Source::Fetch(std::uint64_t offset, std::uint8_t* target, std::size_t count) {
  const std::size_t allowed = std::min(count, kMaxBytesPerFile - bytesRead_);
  if (allowed < count) capReached_ = true;
  if (allowed == 0) return 0;
  const std::size_t got = ReadRaw(offset, target, allowed);
  bytesRead_ += got;
  return got;
}

std::size_t MemorySource::ReadRaw(std::uint64_t offset, std::uint8_t* target, std::size_t count) {
  if (offset >= data_.size()) return 0;
  const std::size_t available = std::min(count, data_.size() - static_cast<std::size_t>(offset));
  std::memcpy(target, data_.data() + offset, available);
  return available;
}

namespace {

#if defined(_WIN32)

class FileSource final : public Source {
 public:
  FileSource(HANDLE file, std::uint64_t size) : Source(size), file_(file) {}
  ~FileSource() override { CloseHandle(file_); }

 private:
  std::size_t ReadRaw(std::uint64_t offset, std::uint8_t* target, std::size_t count) override {
    std::size_t total = 0;
    while (total < count) {
      OVERLAPPED at{};
      const std::uint64_t position = offset + total;
      at.Offset = static_cast<DWORD>(position);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - total, 1u << 30));
      if (!ReadFile(file_, target + total, want, &got, &at) || got == 0) break;
      total += got;
    }
    return total;
  }
  HANDLE file_;
};

}  // namespace

std::unique_ptr<Source> OpenFileSource(const std::string& path) {
  const std::u16string wide = Utf8ToUtf16(path);
  HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart < 0) {
    CloseHandle(file);
    return nullptr;
  }
  return std::make_unique<FileSource>(file, static_cast<std::uint64_t>(size.QuadPart));
}

#else

// Positioned reads (pread) take one system call each, with no seek and no stdio buffer between.
class FileSource final : public Source {
 public:
  FileSource(int file, std::uint64_t size) : Source(size), file_(file) {}
  ~FileSource() override { close(file_); }

 private:
  std::size_t ReadRaw(std::uint64_t offset, std::uint8_t* target, std::size_t count) override {
    std::size_t total = 0;
    while (total < count) {
      const ssize_t got =
          pread(file_, target + total, count - total, static_cast<off_t>(offset + total));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      total += static_cast<std::size_t>(got);
    }
    return total;
  }
  int file_;
};

}  // namespace

std::unique_ptr<Source> OpenFileSource(const std::string& path) {
  // Non-blocking, so that a FIFO picked by mistake is refused below instead of waiting for a
  // writer; reads of a regular file are not affected.
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) return nullptr;
  struct stat info {};
  if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(file);
    return nullptr;
  }
  return std::make_unique<FileSource>(file, static_cast<std::uint64_t>(info.st_size));
}

#endif

}  // namespace vxa
