#pragma once

#include <string>
#include <string_view>

namespace framework {

// The program's title: the executable's file name without its folder, cut at its first full stop,
// every character after the first in lower case (VIEWER.EXE gives Viewer).
std::string TitleFromExecutablePath(std::string_view path);

// An error message as the error report shows it: a full stop is appended when the message is not
// empty and the code of its last character is greater than that of the full stop, so a message that
// already ends in ".", "!" or ")" is left alone.
std::string MessageWithFullStop(std::string_view message);

}  // namespace framework
