#pragma once

#include <string>
#include <string_view>

namespace framework {

// The program's 8-bit texts are in the process's ANSI code page: UTF-8 where the program's manifest
// declares it (Windows 10 1903 and later), else the system's. These convert the system's UTF-16
// (file names, the command line, the clipboard) to and from them. A character that a legacy code
// page lacks becomes "?", never a best-fit look-alike that could change a path's meaning.
std::string EightBitFromWide(std::wstring_view text);
std::wstring WideFromEightBit(std::string_view text);

}  // namespace framework
