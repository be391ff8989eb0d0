/*
 * Finds the folder of the running test program and forms platform library file names, so tests can
 * place and load library files beside it.
 */
#include "LibraryFiles.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace bindingtest {

std::filesystem::path ProgramFolder() {
#if defined(_WIN32)
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).parent_path();
#else
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

std::string LibraryFileName(const std::string& base) {
#if defined(_WIN32)
  return base + ".dll";
#else
  return "lib" + base + ".so";
#endif
}

}  // namespace bindingtest
