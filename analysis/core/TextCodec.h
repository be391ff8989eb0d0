// Text encodings met inside the library: values are UTF-8 inside, UTF-16 for the wide entries,
// the ANSI code page for the 8-bit ones. Malformed input never fails: it becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "ByteReader.h"

namespace vxa {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-16 from raw bytes in either byte order (e.g. tags); stops at the first zero unit.
std::string Utf16BytesToUtf8(Bytes bytes, bool bigEndian);
// ISO 8859-1 bytes, stopping at the first zero byte.
std::string Latin1ToUtf8(Bytes bytes);
// UTF-8 as it stands when valid, else read as ISO 8859-1; stops at the first zero byte.
std::string CleanUtf8(Bytes bytes);

// The 8-bit family's encoding: the ANSI code page on Windows (its default character for what
// it lacks), UTF-8 elsewhere.
std::string Utf8ToNarrow(std::string_view text);
std::string NarrowToUtf8(std::string_view text);

}  // namespace vxa
