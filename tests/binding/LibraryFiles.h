// File handling for the binding tests: where the test program lives, and library files put
// beside it or elsewhere on purpose.
#pragma once

#include <filesystem>
#include <string>

namespace bindingtest {

std::filesystem::path ProgramFolder();

// Platform file name of a test library built beside the program ("X" gives X.dll or libX.so).
std::string LibraryFileName(const std::string& base);

}  // namespace bindingtest
