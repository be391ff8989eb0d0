/*
 * Converts what the shell passes, the command line and dropped files, from UTF-16 to 8-bit text,
 * and checks whether a path is a folder.
 */
#include "Shell.h"

#include <shellapi.h>

#include "EightBitText.h"

namespace framework {

std::vector<std::string> CommandLineArguments() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  if (arguments == nullptr) return result;
  // Starts at 1 to skip the program's own name.
  for (int i = 1; i < count; ++i) result.push_back(EightBitFromWide(arguments[i]));
  // The array from CommandLineToArgvW is one allocation that the caller frees with LocalFree.
  LocalFree(arguments);
  return result;
}

std::vector<std::string> DroppedFiles(HDROP drop) {
  std::vector<std::string> files;
  // 0xFFFFFFFF as the index asks for the number of files.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The length excludes the terminating null, so the buffer gets one more character, which
    // resize then drops.
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
    const UINT copied = DragQueryFileW(drop, i, name.data(), length + 1);
    name.resize(copied);
    files.push_back(EightBitFromWide(name));
  }
  return files;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WideFromEightBit(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace framework
