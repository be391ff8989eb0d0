# GoogleTest on every target: Debian's libgtest-dev natively, its googletest sources for mingw.
enable_testing()
include(GoogleTest)

if(CMAKE_CROSSCOMPILING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  # Its CMake project defines the GTest::gtest and GTest::gtest_main targets.
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()

# True where the built programs can run here: natively, or on Windows through the Wine emulator.
if(NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR)
  set(VX_CAN_RUN_TESTS ON)
else()
  set(VX_CAN_RUN_TESTS OFF)
endif()

# Adds a GoogleTest program. It is always built (so the 32-bit build links it), and registered
# with CTest case by case where it can run. TEST_PREFIX goes before each case's CTest name, for
# programs built from the same test source.
#   vx_add_gtest(target [TEST_PREFIX prefix] source...)
function(vx_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX" "")
  add_executable(${target} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  if(VX_CAN_RUN_TESTS)
    # Wine tests run one at a time.
    set(serial FALSE)
    if(CMAKE_CROSSCOMPILING)
      set(serial TRUE)
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
                         TEST_PREFIX "${arg_TEST_PREFIX}"
                         PROPERTIES RUN_SERIAL ${serial})
  endif()
endfunction()
