// The whole life of the binding in one process, since a library once loaded stays loaded:
// refused from the current directory, absent, then found beside the program, then never replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "LibraryFiles.h"
#include "VantrelixDll.h"

namespace fs = std::filesystem;
using bindingtest::LibraryFileName;
using bindingtest::ProgramFolder;

namespace {

std::vector<void*> Slots() {
  std::vector<void*> slots;
#define VX_COLLECT_SLOT(name, result, params) slots.push_back(reinterpret_cast<void*>(name));
  VANTRELIX_ENTRIES(VX_COLLECT_SLOT)
#undef VX_COLLECT_SLOT
  return slots;
}

bool AllNull(const std::vector<void*>& slots) {
  for (void* slot : slots)
    if (slot != nullptr) return false;
  return true;
}

TEST(LoadAnalysisLibrary, LoadsOnlyFromTheProgramsFolderOnceAndForAll) {
  const fs::path standIn = ProgramFolder() / LibraryFileName("Vantrelix");
  ASSERT_TRUE(fs::exists(standIn)) << standIn;

  // A library planted in the current directory is not picked up.
  const std::string planted = LibraryFileName("PlantedVantrelix");
  const fs::path elsewhere = fs::temp_directory_path() / "vx-binding-planted";
  fs::create_directories(elsewhere);
  fs::copy_file(standIn, elsewhere / planted, fs::copy_options::overwrite_existing);
  const fs::path previous = fs::current_path();
  fs::current_path(elsewhere);
  EXPECT_FALSE(LoadAnalysisLibrary(planted));
  fs::current_path(previous);
  EXPECT_EQ(LibraryModule, nullptr);
  EXPECT_TRUE(AllNull(Slots()));

  // No such file: false, nothing written; the file appearing later makes the next call succeed.
  const std::string late = LibraryFileName("LateVantrelix");
  fs::remove(ProgramFolder() / late);
  EXPECT_FALSE(LoadAnalysisLibrary(late));
  EXPECT_EQ(LibraryModule, nullptr);
  EXPECT_TRUE(AllNull(Slots()));

  fs::copy_file(standIn, ProgramFolder() / late, fs::copy_options::overwrite_existing);
  ASSERT_TRUE(LoadAnalysisLibrary(late));
  const LibraryModuleHandle module = LibraryModule;
  const std::vector<void*> first = Slots();
  ASSERT_NE(module, nullptr);
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_NE(first[i], nullptr) << "slot " << i;

  // A second call, even with another name, keeps the same library and addresses, all rewritten.
  Vantrelix_New = nullptr;
  VantrelixA_Count_Get = nullptr;
  EXPECT_TRUE(LoadAnalysisLibrary(LibraryFileName("Vantrelix")));
  EXPECT_EQ(LibraryModule, module);
  EXPECT_EQ(Slots(), first);
  EXPECT_TRUE(LoadAnalysisLibrary(LibraryFileName("NoSuchLibrary")));
  EXPECT_EQ(LibraryModule, module);
  EXPECT_EQ(Slots(), first);
}

}  // namespace
