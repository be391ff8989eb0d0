#include "TextRules.h"

#include <windows.h>

namespace framework {

std::string TitleFromExecutablePath(std::string_view path) {
  const auto folderEnd = path.find_last_of("\\/:");
  std::string_view name = folderEnd == std::string_view::npos ? path : path.substr(folderEnd + 1);
  name = name.substr(0, name.find('.'));
  std::string title(name);
  if (title.size() > 1) {
    // Lower case by the ANSI code page, as the rest of the program's 8-bit texts.
    CharLowerBuffA(title.data() + 1, static_cast<DWORD>(title.size() - 1));
  }
  return title;
}

std::string MessageWithFullStop(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
    text += '.';
  }
  return text;
}

}  // namespace framework
