/*
 * Walks the arguments lazily, and Next yields one file per call. It keeps a stack of entered
 * folders, each with its sorted entries and a cursor, and drains the innermost one before taking
 * the next argument. Visit sorts a path by its type, following links; Enter reads a folder's whole
 * listing at once and pushes it; Report hands each problem to the callback. The canonical paths on
 * the stack are what detect a link back to a folder still being walked.
 */
#include "Walk.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* SpecialKind(fs::file_type type) {
  switch (type) {
    case fs::file_type::fifo:
      return "a named pipe";
    case fs::file_type::socket:
      return "a socket";
    case fs::file_type::block:
      return "a block device";
    case fs::file_type::character:
      return "a character device";
    default:
      return "not a regular file";
  }
}

}  // namespace

// The UTF-8 code units are copied byte for byte into a plain string.
std::string PathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

Walk::Walk(std::vector<std::string> arguments, bool recursive, Problem problem)
    : arguments_(std::move(arguments)), recursive_(recursive), problem_(std::move(problem)) {}

void Walk::Report(const fs::path& path, const std::string& why) const {
  if (problem_) problem_(PathText(path), why);
}

std::optional<std::string> Walk::Next() {
  for (;;) {
    if (!folders_.empty()) {
      Folder& folder = folders_.back();
      if (folder.next == folder.entries.size()) {
        folders_.pop_back();
        continue;
      }
      // The entry is copied before Visit, because Visit may call Enter, whose push_back can
      // reallocate folders_ and leave `folder` dangling.
      const fs::path entry = folder.entries[folder.next++];
      if (auto file = Visit(entry, false)) return file;
      continue;
    }
    if (nextArgument_ == arguments_.size()) return std::nullopt;
    const std::string& argument = arguments_[nextArgument_++];
    // The argument's own text is returned rather than a text rebuilt from the path, so a named
    // file is printed as it was given.
    if (auto file = Visit(PathOf(argument), true)) return argument;
  }
}

std::optional<std::string> Walk::Visit(const fs::path& path, bool named) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);  // through symbolic links
  if (error || status.type() == fs::file_type::not_found) {
    // Missing, a dangling link, or a folder that cannot be searched: the read says why.
    return PathText(path);
  }
  switch (status.type()) {
    case fs::file_type::regular:
      return PathText(path);
    case fs::file_type::directory:
      // Folders within folders are walked only when asked; the named ones always.
      if (named || recursive_) Enter(path);
      return std::nullopt;
    default:
      // Every other type, such as a pipe, socket or device, is reported and not returned.
      Report(path, std::string("skipped: ") + SpecialKind(status.type()));
      return std::nullopt;
  }
}

void Walk::Enter(const fs::path& folder) {
  std::error_code error;
  // canonical resolves every link, so a link to an outer folder compares equal to that folder's
  // entry on the stack. Only folders still on the stack are compared, so a link to a folder
  // already finished is walked again.
  fs::path canonical = fs::canonical(folder, error);
  if (error) {
    Report(folder, "cannot read the folder: " + error.message());
    return;
  }
  for (const Folder& outer : folders_) {
    if (outer.canonical == canonical) {
      Report(folder, "skipped: a link back to the folder " + PathText(canonical) +
                         ", which is being walked");
      return;
    }
  }
  Folder entered;
  entered.canonical = std::move(canonical);
  fs::directory_iterator it(folder, error);
  if (error) {
    Report(folder, "cannot read the folder: " + error.message());
    return;
  }
  // On a failed step, the entries read so far are kept and reported with the error below.
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    entered.entries.push_back(it->path());
  }
  if (error) Report(folder, "cannot read the whole folder: " + error.message());
  // Entries are sorted by the UTF-8 bytes of their names, so ASCII names come before names that
  // start with a multibyte character, and runs agree on every system.
  std::sort(entered.entries.begin(), entered.entries.end(),
            [](const fs::path& a, const fs::path& b) {
              return PathText(a.filename()) < PathText(b.filename());
            });
  folders_.push_back(std::move(entered));
}
