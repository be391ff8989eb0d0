/*
 * Splitting, padding and trimming of byte texts for the report; PadName builds on AppendPadName,
 * and Trim returns a view into its argument, which must outlive it.
 */
#include "TextFunctions.h"

#include <algorithm>

void SplitText(std::vector<std::string>& list, std::string_view text, char delimiter) {
  // Catalogues run to thousands of lines: the list grows once.
  list.reserve(list.size() + 1 +
               static_cast<std::size_t>(std::count(text.begin(), text.end(), delimiter)));
  std::size_t start = 0;
  // Each delimiter found ends a piece and the search resumes one past it; the emplace after the
  // loop adds the last piece, so "a\nb\n" gives "a", "b" and "".
  for (std::size_t found = text.find(delimiter); found != std::string_view::npos;
       found = text.find(delimiter, start)) {
    list.emplace_back(text.substr(start, found - start));
    start = found + 1;
  }
  list.emplace_back(text.substr(start));
}

std::string PadName(std::string_view name) {
  std::string padded;
  AppendPadName(padded, name);
  return padded;
}

void AppendPadName(std::string& out, std::string_view name) {
  out += name;
  if (name.size() < kNameColumnWidth) out.append(kNameColumnWidth - name.size(), ' ');
}

std::string_view Trim(std::string_view text) {
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}
