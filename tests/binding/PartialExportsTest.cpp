/*
 * Loads a library exporting only Vantrelix_New, Vantrelix_Close and VantrelixA_Get. It checks that
 * those three slots are filled and give the library's fixed answers, while every other slot stays
 * null.
 */
#include <gtest/gtest.h>

#include "LibraryFiles.h"
#include "VantrelixDll.h"

namespace {

TEST(LoadAnalysisLibrary, LibraryWithSomeEntriesLoadsWithTheOthersNull) {
  ASSERT_TRUE(LoadAnalysisLibrary(bindingtest::LibraryFileName("PartialVantrelix")));
  ASSERT_NE(Vantrelix_New, nullptr);
  ASSERT_NE(Vantrelix_Close, nullptr);
  ASSERT_NE(VantrelixA_Get, nullptr);
  EXPECT_EQ(Vantrelix_New(), 7u);
  EXPECT_STREQ(VantrelixA_Get(7, 0, 0, "Format", 1, 0), "partial");

  int found = 0;
#define VX_COUNT_FOUND(name, result, params) found += name != nullptr;
  VANTRELIX_ENTRIES(VX_COUNT_FOUND)
#undef VX_COUNT_FOUND
  EXPECT_EQ(found, 3);
  EXPECT_EQ(Vantrelix_Option, nullptr);
  EXPECT_EQ(VantrelixA_Open, nullptr);
}

}  // namespace
