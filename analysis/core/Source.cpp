#include "Source.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "TextCodec.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace vxa {

Bytes Source::Head() {
  if (!headRead_) {
    headRead_ = true;
    head_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size_, kHeadSize)));
    head_.resize(Fetch(0, head_.data(), head_.size()));
  }
  return head_;
}

std::vector<std::uint8_t> Source::Read(std::uint64_t offset, std::size_t count) {
  if (offset >= size_) return {};
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
  std::vector<std::uint8_t> bytes;
  const Bytes head = Head();
  if (offset + count <= head.size()) {
    bytes.assign(head.begin() + static_cast<std::ptrdiff_t>(offset),
                 head.begin() + static_cast<std::ptrdiff_t>(offset + count));
    return bytes;
  }
  bytes.resize(count);
  bytes.resize(Fetch(offset, bytes.data(), count));
  return bytes;
}

std::size_t Source::Fetch(std::uint64_t offset, std::uint8_t* target, std::size_t count) {
  const std::size_t allowed = std::min(count, kReadBudget - bytesRead_);
  if (allowed < count) budgetExhausted_ = true;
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

class FileSource final : public Source {
 public:
  FileSource(std::FILE* file, std::uint64_t size) : Source(size), file_(file) {}
  ~FileSource() override { std::fclose(file_); }

 private:
  std::size_t ReadRaw(std::uint64_t offset, std::uint8_t* target, std::size_t count) override {
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
    return std::fread(target, 1, count, file_);
  }
  std::FILE* file_;
};

}  // namespace

std::unique_ptr<Source> OpenFileSource(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  struct stat info {};
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return std::make_unique<FileSource>(file, static_cast<std::uint64_t>(info.st_size));
}

#endif

}  // namespace vxa
