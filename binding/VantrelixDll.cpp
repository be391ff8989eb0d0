#include "VantrelixDll.h"

#include <array>
#include <string_view>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

LibraryModuleHandle LibraryModule = nullptr;

#define VX_DEFINE_SLOT(name, result, params) name##Fn name = nullptr;
VANTRELIX_ENTRIES(VX_DEFINE_SLOT)
#undef VX_DEFINE_SLOT

namespace {

#if defined(_WIN32)

LibraryModuleHandle OpenLibrary(const std::string& fileName) {
  // Only the program's folder and the system folders: a library planted in the current
  // directory must never be picked up.
  return LoadLibraryExA(fileName.c_str(), nullptr,
                        LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

void* LookUp(LibraryModuleHandle module, const std::string& name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name.c_str()));
}

#else

std::string ProgramFolder() {
  std::array<char, 4096> path{};
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return {};
  const std::string_view exe(path.data(), static_cast<std::size_t>(length));
  const auto slash = exe.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(exe.substr(0, slash + 1));
}

LibraryModuleHandle OpenLibrary(const std::string& fileName) {
  // A bare name is taken from the program's own folder, mirroring the Windows search above.
  const std::string path =
      fileName.find('/') == std::string::npos ? ProgramFolder() + fileName : fileName;
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LookUp(LibraryModuleHandle module, const std::string& name) {
  return dlsym(module, name.c_str());
}

#endif

}  // namespace

void* FindExport(const std::string& exportedName) {
  return LibraryModule == nullptr ? nullptr : LookUp(LibraryModule, exportedName);
}

bool LoadAnalysisLibrary(const std::string& fileName) {
  if (LibraryModule == nullptr) LibraryModule = OpenLibrary(fileName);
  if (LibraryModule == nullptr) return false;

#define VX_RESOLVE_SLOT(name, result, params) ResolveEntry(#name, name);
  VANTRELIX_ENTRIES(VX_RESOLVE_SLOT)
#undef VX_RESOLVE_SLOT
  return true;
}

std::int32_t StreamKindFromName(const std::string& name) {
  static constexpr std::array<std::string_view, Stream_Max + 1> kNames = {
      "Stream_General",  "Stream_Video", "Stream_Audio", "Stream_Text",
      "Stream_Chapters", "Stream_Image", "Stream_Menu",  "Stream_Max",
  };
  if (name.empty()) return -1;

  // Clearing bit 0x20 folds ASCII letters only; enumerator names hold nothing of 128 or more,
  // so such a byte can never match.
  const auto folded = [](char c) { return static_cast<unsigned char>(c) & ~0x20u; };
  for (std::size_t ordinal = 0; ordinal < kNames.size(); ++ordinal) {
    const std::string_view candidate = kNames[ordinal];
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = folded(name[i]) == folded(candidate[i]);
    if (same) return static_cast<std::int32_t>(ordinal);
  }
  return -1;
}
