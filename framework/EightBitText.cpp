/*
 * Converts between UTF-16 and the process's ANSI code page in two passes: measure the output size,
 * allocate, then convert. Empty input or a failed measurement gives an empty result, and lengths
 * beyond int raise length_error.
 */
#include "EightBitText.h"

#include <windows.h>

#include <limits>
#include <stdexcept>

namespace framework {

namespace {

// The Win32 conversion calls take int lengths.
int CheckedLength(std::size_t length) {
  if (length > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw std::length_error("Text too long to convert");
  return static_cast<int>(length);
}

}  // namespace

std::string EightBitFromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = CheckedLength(text.size());
  // UTF-8 lacks nothing, and takes neither the flag nor a default character.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  // In other code pages, unmappable characters become '?' instead of look-alike letters.
  const char* fallback = utf8 ? nullptr : "?";
  const int size =
      WideCharToMultiByte(CP_ACP, flags, text.data(), length, nullptr, 0, fallback, nullptr);
  if (size <= 0) return {};
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, flags, text.data(), length, result.data(), size, fallback, nullptr);
  return result;
}

std::wstring WideFromEightBit(std::string_view text) {
  if (text.empty()) return {};
  const int length = CheckedLength(text.size());
  const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, result.data(), size);
  return result;
}

}  // namespace framework
