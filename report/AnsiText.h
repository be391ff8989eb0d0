// Conversion of the library's UTF-16 texts to the program's 8-bit texts.
#pragma once

#include <string>

// The zero-terminated UTF-16 text in the ANSI code page of the thread's locale (on POSIX, the
// locale's encoding); a character that code page lacks becomes its default character. Null gives
// an empty text.
std::string WideToAnsi(const char16_t* text);
