// Conversion of UTF-16 texts (the library's wide entries; on Windows the system's file names,
// command line and clipboard) to and from the programs' 8-bit texts.
#pragma once

#include <string>
#include <string_view>

// The 8-bit encoding a text is converted to.
enum class EightBitEncoding {
  // The process's ANSI code page (on POSIX, the locale's encoding): UTF-8 where the program's
  // manifest declares it (Windows 10 1903 and later), else the system's. The programs' 8-bit
  // texts are in it, and so are those of the library's 8-bit entries.
  Ansi,
  // The ANSI code page of the calling thread's locale: what the library's catalogue is read in.
  // It is the process's wherever the thread's locale is the system's.
  ThreadAnsi,
  // UTF-8 whatever the code page: what the console companion writes.
  Utf8,
};

// `text` in the encoding. A character that a legacy code page lacks becomes the code page's
// default character ("?"), never a best-fit look-alike that could change a path's or a field
// name's meaning; UTF-8 lacks none (a lone surrogate becomes U+FFFD on Windows, "?" on POSIX).
std::string EightBitFromWide(std::u16string_view text,
                             EightBitEncoding to = EightBitEncoding::Ansi);

#if defined(_WIN32)
// The system's wide texts, UTF-16 as well.
std::string EightBitFromWide(std::wstring_view text, EightBitEncoding to = EightBitEncoding::Ansi);
// An 8-bit text of the ANSI code page in UTF-16.
std::wstring WideFromEightBit(std::string_view text);
#endif
