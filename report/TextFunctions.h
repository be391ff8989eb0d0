// Text helpers of the field report. Texts are 8-bit; lengths count bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Width of the name column: names are padded to it so that the ": " of a section lines up.
inline constexpr std::size_t kNameColumnWidth = 41;

// Appends to `list` the pieces of `text` between occurrences of `delimiter`: n delimiters give
// n + 1 pieces, so an empty text gives one empty piece and a trailing delimiter a last empty one.
void SplitText(std::vector<std::string>& list, std::string_view text, char delimiter);

// The name followed by spaces up to the column width; a longer name is returned unchanged.
std::string PadName(std::string_view name);
// The same, appended to `out`, so that a whole line can be built in one allocation.
void AppendPadName(std::string& out, std::string_view name);

// The text without every leading and trailing character of code 32 or less.
std::string_view Trim(std::string_view text);
