/*
 * Turns the companion's arguments into a CommandLine, or stops at the first mistake and returns
 * that message. Anything not starting with '-', a lone "-", and everything after "--" is a path.
 * An option's value comes after '=' or from the next argument. Checks that span several options
 * run after the loop, so the order of options does not matter.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {

// More workers than this gain nothing: analysis waits on the disk long before.
constexpr unsigned kMaxJobs = 256;

// Only these exact lowercase words match. On false, `form` keeps its value.
bool ParseOutput(std::string_view value, OutputForm& form) {
  if (value == "text")
    form = OutputForm::Text;
  else if (value == "all")
    form = OutputForm::All;
  else if (value == "json")
    form = OutputForm::Json;
  else if (value == "csv")
    form = OutputForm::Csv;
  else
    return false;
  return true;
}

// The whole text must be digits: "4x" stops early and fails the end check. Zero, values above
// kMaxJobs, and overflow are rejected, and `jobs` then stays as it was.
bool ParseJobs(std::string_view value, unsigned& jobs) {
  unsigned parsed = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  if (error != std::errc() || end != value.data() + value.size() || parsed == 0 ||
      parsed > kMaxJobs)
    return false;
  jobs = parsed;
  return true;
}

}  // namespace

// The loop runs while start <= size so the last item is taken. "a,,b," yields {"a","b"}, and ""
// yields nothing.
std::vector<std::string> SplitFieldList(const std::string& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    if (comma > start) items.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return items;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  CommandLine& line = parsed.line;
  bool fieldsGiven = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      line.paths.push_back(argument);
      continue;
    }
    // "--name=value", or "--name value" / "-j N" where the option takes a value.
    const std::size_t equals = argument.find('=');
    // Without '=', the name is the whole argument.
    const std::string name = argument.substr(0, equals);
    const bool takesValue =
        name == "--output" || name == "--fields" || name == "-j" || name == "--jobs";
    std::string value;
    if (takesValue) {
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
      } else {
        if (i + 1 >= arguments.size()) {
          parsed.error = name + " needs a value";
          return parsed;
        }
        // The next argument is taken even if it looks like an option, so "--output --help" fails
        // as a bad output form.
        value = arguments[++i];
      }
    } else if (equals != std::string::npos) {
      parsed.error = name + " takes no value";
      return parsed;
    }

    // "--=x" has already failed above as taking no value.
    if (name == "--") {
      optionsEnded = true;
    } else if (name == "-h" || name == "--help") {
      line.help = true;
    } else if (name == "-r" || name == "--recursive") {
      line.recursive = true;
    } else if (name == "--progress") {
      line.progress = ProgressMode::On;
    } else if (name == "--no-progress") {
      line.progress = ProgressMode::Off;
    } else if (name == "--output") {
      if (!ParseOutput(value, line.output)) {
        parsed.error = "--output must be text, all, json or csv, not '" + value + "'";
        return parsed;
      }
    } else if (name == "--fields") {
      fieldsGiven = true;
      // A repeated --fields replaces the earlier list rather than adding to it.
      line.fields = SplitFieldList(value);
      if (line.fields.empty()) {
        parsed.error = "--fields needs at least one Section:Field";
        return parsed;
      }
    } else if (name == "-j" || name == "--jobs") {
      if (!ParseJobs(value, line.jobs)) {
        parsed.error = name + " must be a number of workers from 1 to " + std::to_string(kMaxJobs) +
                       ", not '" + value + "'";
        return parsed;
      }
    } else if (argument.size() > 2 && argument[1] == 'j' && argument[0] == '-') {
      // "-j4"
      if (!ParseJobs(std::string_view(argument).substr(2), line.jobs)) {
        parsed.error = "-j must be a number of workers from 1 to " + std::to_string(kMaxJobs) +
                       ", not '" + argument.substr(2) + "'";
        return parsed;
      }
    } else {
      parsed.error = "unknown option '" + argument + "'";
      return parsed;
    }
  }
  // Help skips the remaining checks, so "-h" alone succeeds without any path.
  if (line.help) return parsed;
  if (fieldsGiven && line.output == OutputForm::Text) {
    parsed.error = "--fields applies to --output=all, json and csv";
    return parsed;
  }
  if (line.paths.empty()) parsed.error = "no file or folder given";
  return parsed;
}
