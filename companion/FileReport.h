// One file's report in the chosen form, made on any thread through the library's entries: each
// report uses an analysis object of its own, which is all the library asks of its callers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"

// A field chosen with --fields: its section's stream kind and its name.
struct ChosenField {
  std::string text;  // "Video:Width", as given
  int kind = -1;
  std::string name;
};

// The chosen fields, each checked against the library's catalogue; on an unknown section or
// field, false and the error.
bool ResolveFields(const std::vector<std::string>& items, std::vector<ChosenField>& fields,
                   std::string& error);

// The columns of CSV output without --fields.
std::vector<std::string> DefaultCsvFields();

// What one file gave: its text for the output, or why it was not reported.
struct FileOutcome {
  std::string output;
  std::string error;  // empty when the file was reported
};

class FileReporter {
 public:
  FileReporter(OutputForm form, std::vector<ChosenField> fields);

  // Never throws.
  FileOutcome Report(const std::string& path) const;
  // The CSV header row (CRLF ended).
  std::string CsvHeader() const;

 private:
  FileOutcome WindowReport(const std::string& path) const;
  FileOutcome LibraryReport(const std::string& path) const;

  OutputForm form_;
  std::vector<ChosenField> fields_;
  std::string fieldList_;  // the library's "Output_Fields" value
};

// A CSV field as RFC 4180 has it: quoted, with its quotes doubled, when it holds a comma, a
// quote, a line break or leading or trailing spaces; as it is otherwise.
std::string CsvField(std::string_view text);

// Empty when the file can be read; else why not.
std::string WhyUnreadable(const std::string& path);
