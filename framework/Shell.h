#pragma once

#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include <string>
#include <vector>

namespace framework {

// What the shell hands the program, as 8-bit texts (see EightBitText.h).

// The command line's arguments after the program's own name, unquoted as the system splits them:
// the files of "Open with", "Send to" or a shortcut.
std::vector<std::string> CommandLineArguments();

// The names of the files dropped on a window, in the order the drop gives them. Does not release
// the drop.
std::vector<std::string> DroppedFiles(HDROP drop);

// True when the path names an existing folder.
bool IsFolder(const std::string& path);

}  // namespace framework
