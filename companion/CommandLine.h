// The companion's command line: what to report, in which form, and how.
#pragma once

#include <string>
#include <vector>

enum class OutputForm { Text, All, Json, Csv };
enum class ProgressMode { Auto, On, Off };

struct CommandLine {
  std::vector<std::string> paths;  // files and folders, UTF-8 (bytes as given on POSIX)
  OutputForm output = OutputForm::Text;
  bool recursive = false;
  // "Section:Field" items of --fields, in their order; empty when not given.
  std::vector<std::string> fields;
  unsigned jobs = 0;  // 0: one per processor
  ProgressMode progress = ProgressMode::Auto;
  bool help = false;
};

// The parsed arguments, or an error message for a wrong command line (unknown option, bad value,
// no file).
struct ParsedCommandLine {
  CommandLine line;
  std::string error;
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Splits "General:Format,Video:Width" at its commas; empty items are dropped.
std::vector<std::string> SplitFieldList(const std::string& list);
