/*
 * Converts a zero-terminated UTF-16 text into the current locale's 8-bit encoding and returns an
 * empty text for null or empty input. On Windows, two WideCharToMultiByte calls with the thread's
 * ANSI code page first size the result and then fill it. Elsewhere, an iconv descriptor from
 * UTF-16LE to the locale's codeset works through the text in 4096-byte chunks. A unit the target
 * rejects becomes '?' and is stepped over, so conversion goes on to the end.
 */
#include "AnsiText.h"

#include <limits>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#include <langinfo.h>
#include <cerrno>
#endif

namespace {

// Counts code units up to the terminating zero; callers must rule out null first, as both
// WideToAnsi versions do.
std::size_t WideLength(const char16_t* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

}  // namespace

#if defined(_WIN32)

std::string WideToAnsi(const char16_t* text) {
  if (text == nullptr) return {};
  const std::size_t length = WideLength(text);
  if (length == 0) return {};
  // WideCharToMultiByte takes an int length, so a longer text would be cut by the cast below.
  if (length > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw std::length_error("Text too long to convert");

  const auto* wide = reinterpret_cast<const wchar_t*>(text);
  const int wideLength = static_cast<int>(length);
  // No default character given: the code page's own replaces what it lacks.
  const int size =
      WideCharToMultiByte(CP_THREAD_ACP, 0, wide, wideLength, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string result(static_cast<std::size_t>(size), '\0');
  // The explicit length means no terminating zero is written, so the string holds exactly the
  // converted bytes.
  WideCharToMultiByte(CP_THREAD_ACP, 0, wide, wideLength, result.data(), size, nullptr, nullptr);
  return result;
}

#else

namespace {

class Converter {
 public:
  Converter() : handle_(iconv_open(nl_langinfo(CODESET), "UTF-16LE")) {}
  ~Converter() {
    if (Valid()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const { return handle_; }

 private:
  iconv_t handle_;
};

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

std::string WideToAnsi(const char16_t* text) {
  static_assert(sizeof(char16_t) == 2);
  if (text == nullptr) return {};
  const std::size_t length = WideLength(text);
  if (length == 0) return {};

  Converter converter;
  if (!converter.Valid()) throw std::runtime_error("No converter for the locale's encoding");

  std::string result;
  result.reserve(length);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(text));
  std::size_t inLeft = length * 2;
  char buffer[4096];
  while (inLeft > 0) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t done = iconv(converter.Get(), &in, &inLeft, &out, &outLeft);
    result.append(buffer, static_cast<std::size_t>(out - buffer));
    // On success, or when only the output buffer filled (E2BIG), the bytes written are already
    // kept and the next call resumes from in and inLeft.
    if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // A character the encoding lacks, or a lone surrogate: the default character stands for it.
    result.push_back('?');
    const auto* unit = reinterpret_cast<const char16_t*>(in);
    // With at least four bytes left and a high surrogate first, two units are skipped, otherwise
    // one; the clamp keeps inLeft from wrapping on an odd trailing byte.
    const std::size_t skip = inLeft >= 4 && IsHighSurrogate(*unit) ? 4 : 2;
    in += skip < inLeft ? skip : inLeft;
    inLeft -= skip < inLeft ? skip : inLeft;
  }
  return result;
}

#endif
