/*
 * Converts UTF-16 text to the 8-bit encoding that EightBitEncoding selects, and on Windows
 * converts ANSI text back to UTF-16. Windows pairs WideCharToMultiByte or MultiByteToWideChar
 * calls: the first sizes the output and the second fills it, with CheckedLength guarding the int
 * length those calls take. The char16_t overload reinterprets its data as wchar_t and forwards.
 * POSIX opens an iconv descriptor from UTF-16LE to UTF-8 or the locale's codeset and converts in
 * 4096-byte chunks. Each unit or surrogate pair the target rejects becomes one '?' and is stepped
 * past.
 */
#include "EightBitText.h"

#if defined(_WIN32)
#include <windows.h>

#include <limits>
#include <stdexcept>
#else
#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <stdexcept>
#endif

#if defined(_WIN32)

namespace {

int CheckedLength(std::size_t length) {
  if (length > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw std::length_error("Text too long to convert");
  return static_cast<int>(length);
}

}  // namespace

std::string EightBitFromWide(std::u16string_view text, EightBitEncoding to) {
  // The reinterpretation below holds only where wchar_t is 16 bits; the assertion stops the build
  // otherwise.
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return EightBitFromWide(
      std::wstring_view(reinterpret_cast<const wchar_t*>(text.data()), text.size()), to);
}

std::string EightBitFromWide(std::wstring_view text, EightBitEncoding to) {
  if (text.empty()) return {};
  const int length = CheckedLength(text.size());
  // Any value other than Utf8 and ThreadAnsi falls to CP_ACP, the process code page.
  const UINT codePage = to == EightBitEncoding::Utf8         ? CP_UTF8
                        : to == EightBitEncoding::ThreadAnsi ? CP_THREAD_ACP
                                                             : CP_ACP;
  // UTF-8 lacks nothing, and takes no flag. No default character given: the code page's own.
  const DWORD flags =
      codePage == CP_UTF8 || (codePage == CP_ACP && GetACP() == CP_UTF8) ? 0 : WC_NO_BEST_FIT_CHARS;
  const int size =
      WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(codePage, flags, text.data(), length, result.data(), size, nullptr, nullptr);
  return result;
}

std::wstring WideFromEightBit(std::string_view text) {
  if (text.empty()) return {};
  const int length = CheckedLength(text.size());
  // Decoding takes no encoding parameter and always reads the process code page, never the
  // thread's.
  const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, result.data(), size);
  return result;
}

#else

namespace {

class Converter {
 public:
  explicit Converter(const char* to) : handle_(iconv_open(to, "UTF-16LE")) {}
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
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string EightBitFromWide(std::u16string_view text, EightBitEncoding to) {
  static_assert(sizeof(char16_t) == 2);
  if (text.empty()) return {};

  // Ansi and ThreadAnsi both map to the locale's codeset on this path; only Utf8 names a fixed
  // target.
  Converter converter(to == EightBitEncoding::Utf8 ? "UTF-8" : nl_langinfo(CODESET));
  if (!converter.Valid()) throw std::runtime_error("No converter for the locale's encoding");

  std::string result;
  result.reserve(text.size());
  char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
  std::size_t inLeft = text.size() * 2;
  char buffer[4096];
  while (inLeft > 0) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t done = iconv(converter.Get(), &in, &inLeft, &out, &outLeft);
    result.append(buffer, static_cast<std::size_t>(out - buffer));
    // Success, or a full output buffer (E2BIG): what was written is already appended, and the next
    // pass continues from in and inLeft.
    if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // A character the encoding lacks, or a lone surrogate: the default character stands for it.
    result.push_back('?');
    const auto* unit = reinterpret_cast<const char16_t*>(in);
    // A valid pair counts as one character, so it skips 4 bytes and yields a single '?'; a lone
    // surrogate or any other rejected unit skips 2, and the clamp guards an odd trailing byte.
    const bool pair = inLeft >= 4 && IsHighSurrogate(unit[0]) && IsLowSurrogate(unit[1]);
    const std::size_t skip = pair ? 4 : 2;
    in += skip < inLeft ? skip : inLeft;
    inLeft -= skip < inLeft ? skip : inLeft;
  }
  return result;
}

#endif
