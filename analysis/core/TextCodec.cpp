/*
 * Converts text between UTF-8, UTF-16, ISO 8859-1, Windows-1252 and the platform's 8-bit encoding
 * without ever failing: bytes that cannot be decoded become U+FFFD. AppendUtf8 is the single
 * encoder and NextUtf8 the single validating decoder, shared by Utf8ToUtf16 and CleanUtf8. The
 * readers of raw bytes stop at the first zero byte or zero unit. On Windows the 8-bit encoding
 * goes through UTF-16 and the ANSI code page; elsewhere it is UTF-8 and passes through unchanged.
 */
#include "core/TextCodec.h"

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vxa {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
  // Code points past U+10FFFF and lone surrogates become U+FFFD, so the bytes written are valid
  // UTF-8; e.g. 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at `i`, advancing it; false (and one byte consumed) when malformed.
bool NextUtf8(std::string_view text, std::size_t& i, char32_t& c) {
  // Requires i < text.size(); the callers' loops ensure it.
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  std::size_t length = 0;
  // The smallest code point each length may carry, so overlong forms are rejected: C0 80 decodes
  // to 0, below 0x80.
  char32_t minimum = 0;
  if (lead < 0x80) {
    c = lead;
    ++i;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return false;
  }
  // i is below the size, so the subtraction cannot wrap; a sequence cut off by the end of the text
  // is malformed.
  if (text.size() - i < length) {
    ++i;
    return false;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      // Each failure consumes only the lead byte, so decoding resumes at the next byte and each
      // bad lead byte yields one U+FFFD.
      ++i;
      return false;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return false;
  }
  i += length;
  return true;
}

std::string_view UpToZero(Bytes bytes) {
  std::size_t length = 0;
  while (length < bytes.size() && bytes[length] != 0) ++length;
  return {reinterpret_cast<const char*>(bytes.data()), length};
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    if (!NextUtf8(text, i, c)) c = kReplacement;
    // Splits into a surrogate pair: U+1F600 leaves 0xF600, giving 0xD800+0x3D = 0xD83D and
    // 0xDC00+0x200 = 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // Only a high surrogate followed by a low one is joined; a lone surrogate reaches AppendUtf8
    // and becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::string Utf16BytesToUtf8(Bytes bytes, bool bigEndian) {
  std::u16string units;
  // A trailing odd byte is ignored.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = bigEndian ? static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1])
                                    : static_cast<char16_t>(bytes[i + 1] << 8 | bytes[i]);
    if (unit == 0) break;
    units.push_back(unit);
  }
  return Utf16ToUtf8(units);
}

std::string Latin1ToUtf8(Bytes bytes) {
  std::string out;
  for (const char c : UpToZero(bytes)) AppendUtf8(out, static_cast<std::uint8_t>(c));
  return out;
}

char32_t Windows1252ToUnicode(std::uint8_t byte) {
  // 0x80 to 0x9F, where Windows-1252 differs from ISO 8859-1. The five bytes it leaves undefined
  // keep their own code points, as Windows' own conversion and web browsers give them, so that
  // converting back to the code page returns the byte that was stored.
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
  };
  // Outside 0x80 to 0x9F a byte's code point is the byte itself, as in ISO 8859-1.
  return byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : byte;
}

std::string Windows1252ToUtf8(Bytes bytes) {
  std::string out;
  for (const char c : UpToZero(bytes)) {
    AppendUtf8(out, Windows1252ToUnicode(static_cast<std::uint8_t>(c)));
  }
  return out;
}

std::string CleanUtf8(Bytes bytes) {
  const std::string_view text = UpToZero(bytes);
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    // A single malformed sequence sends the whole text, from the original bytes, to the
    // Windows-1252 reading.
    if (!NextUtf8(text, i, c)) return Windows1252ToUtf8(bytes);
  }
  return std::string(text);
}

#if defined(_WIN32)

std::string Utf8ToNarrow(std::string_view text) {
  const std::u16string wide = Utf8ToUtf16(text);
  // Empty input returns early, because a zero length makes the size query report no size.
  if (wide.empty()) return {};
  const auto* units = reinterpret_cast<const wchar_t*>(wide.data());
  const int length = static_cast<int>(wide.size());
  // Best-fit mapping would turn look-alikes (a fullwidth solidus, a division slash, a fullwidth
  // quotation mark) into "/", "\\" or "\"" and so change what a path or a value means: what the
  // code page lacks becomes "?" instead. UTF-8 lacks nothing and takes neither the flag nor a
  // default character.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* fallback = utf8 ? nullptr : "?";
  // The first call only measures the output; the second fills a buffer of that size.
  const int size = WideCharToMultiByte(CP_ACP, flags, units, length, nullptr, 0, fallback, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, flags, units, length, out.data(), size, fallback, nullptr);
  return out;
}

std::string NarrowToUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // Same two-call pattern: measure, then convert into a buffer of the measured size.
  const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::u16string wide(static_cast<std::size_t>(size), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, reinterpret_cast<wchar_t*>(wide.data()),
                      size);
  return Utf16ToUtf8(wide);
}

#else

// Elsewhere the 8-bit encoding is UTF-8, so text is copied unchanged both ways.
std::string Utf8ToNarrow(std::string_view text) { return std::string(text); }
std::string NarrowToUtf8(std::string_view text) { return std::string(text); }

#endif

std::string TrimTrailingSpaces(std::string text) {
  // Only spaces, CR and LF are removed; tabs and leading spaces stay.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n'))
    text.pop_back();
  return text;
}

}  // namespace vxa
