// The files to report: those named, and the files in the folders named (in their subfolders too
// when recursive), each folder's entries in the byte order of their names so that two runs agree.
// What cannot be walked (a folder that cannot be read, a link back to a folder being walked, a
// special file) is handed to the problem callback and stepped over.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Walk {
 public:
  // Called with a path (UTF-8) and why it is stepped over.
  using Problem = std::function<void(const std::string& path, const std::string& why)>;

  Walk(std::vector<std::string> arguments, bool recursive, Problem problem);

  // The next file's path in UTF-8, or nothing once every argument has been walked. A named path
  // that does not exist is returned as it is: reading it says why it cannot be read.
  std::optional<std::string> Next();

 private:
  struct Folder {
    std::filesystem::path canonical;  // to recognise a link back to it
    std::vector<std::filesystem::path> entries;
    std::size_t next = 0;
  };

  // Adds the folder to the walk, unless it is one being walked already or cannot be read.
  void Enter(const std::filesystem::path& folder);
  // The path, if it is a file to report; enters it if it is a folder to walk.
  std::optional<std::string> Visit(const std::filesystem::path& path, bool named);
  void Report(const std::filesystem::path& path, const std::string& why) const;

  std::vector<std::string> arguments_;
  std::size_t nextArgument_ = 0;
  bool recursive_;
  Problem problem_;
  std::vector<Folder> folders_;  // the folders being walked, outermost first
};

// A path's UTF-8 text, and the path of a UTF-8 text, on every system (wide paths on Windows).
std::string PathText(const std::filesystem::path& path);
std::filesystem::path PathOf(const std::string& utf8);
