// The analysis library's catalogue ("Info_Parameters"), read into its sections and field names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One section of the catalogue: its name, the stream kind of that name (-1 when it names none)
// and the names of its fields, in the catalogue's order.
struct CatalogueSection {
  std::string name;
  std::int32_t kind = -1;
  std::vector<std::string> fields;
};

// The catalogue's text, one line each (a line ends at '\n'; any other character of code 32 or
// less around a line's text is trimmed). A section's first line is its name, kept whole; each
// further line is a field, named by the text before its first ':'; a blank line ends the section.
std::vector<CatalogueSection> ParseCatalogue(std::string_view text);
