// Text encodings met inside the library: values are UTF-8 inside, UTF-16 for the wide entries,
// the ANSI code page for the 8-bit ones. Malformed input never fails: it becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "core/ByteReader.h"

namespace vxa {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-16 from raw bytes in either byte order (e.g. tags); stops at the first zero unit.
std::string Utf16BytesToUtf8(Bytes bytes, bool bigEndian);
// ISO 8859-1 bytes, stopping at the first zero byte.
std::string Latin1ToUtf8(Bytes bytes);
// Windows-1252 bytes (0x80 to 0x9F are the euro sign, curly quotes, dashes...), stopping at the
// first zero byte.
std::string Windows1252ToUtf8(Bytes bytes);
// UTF-8 as it stands when valid, else read as Windows-1252, the encoding of the legacy 8-bit tags
// (RIFF INFO, ID3v1, AVI stream names) that writers really used; stops at the first zero byte.
std::string CleanUtf8(Bytes bytes);

// The text without the spaces and line ends that fixed-size and padded fields leave at its end.
std::string TrimTrailingSpaces(std::string text);

// The 8-bit family's encoding: the process's ANSI code page on Windows (UTF-8 for a program that
// declares it; otherwise what the code page lacks becomes "?", never a best-fit look-alike),
// UTF-8 elsewhere.
std::string Utf8ToNarrow(std::string_view text);
std::string NarrowToUtf8(std::string_view text);

}  // namespace vxa
