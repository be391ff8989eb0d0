# GoogleTest on every target: Debian's libgtest-dev natively, its googletest sources for mingw.
enable_testing()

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

# Under Wine, one server for the test prefix stays up from the first Windows test to the last
# (scripts/wine-server.sh): started and checked by a setup test, stopped by a cleanup test. Every
# Windows test names the prefix and has the emulator insist on that server, so a server that went
# away fails the test at once instead of each process booting a Wine of its own.
if(CMAKE_CROSSCOMPILING)
  set(VX_TEST_WINEPREFIX ${PROJECT_SOURCE_DIR}/build/wineprefix
      CACHE PATH "Wine prefix the Windows tests run in")
  set(VX_WINE_TEST_ENVIRONMENT "VX_WINEPREFIX=${VX_TEST_WINEPREFIX};VX_WINE_PERSISTENT=1")
endif()

# Registers a built GoogleTest program with CTest as one test, "native.PROGRAM" or
# "win64.PROGRAM": GoogleTest prints every case and each failure, and registering it runs nothing.
# One process per program, not per case: a process start costs a second or more under Wine, and
# nearly as much for a large program under the sanitizers, while its cases take milliseconds.
# FIXTURES are required by the test, and PROPERTIES (name and value pairs) set on it.
#   vx_register_gtest(target [EMULATOR command...] [FIXTURES name...] [PROPERTIES name value...])
function(vx_register_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EMULATOR;FIXTURES;PROPERTIES")
  if(CMAKE_CROSSCOMPILING)
    set(name win64.${target})
    set(fixtures vx_wine_server ${arg_FIXTURES})
  else()
    set(name native.${target})
    set(fixtures ${arg_FIXTURES})
  endif()
  add_test(NAME ${name} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  if(CMAKE_CROSSCOMPILING)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${VX_WINE_TEST_ENVIRONMENT}")
  endif()
  if(fixtures)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${fixtures}")
  endif()
  if(arg_PROPERTIES)
    set_tests_properties(${name} PROPERTIES ${arg_PROPERTIES})
  endif()
  if(arg_EMULATOR)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${arg_EMULATOR}")
  endif()
endfunction()

# Adds a GoogleTest program. It is always built, and registered with CTest where it can run.
#   vx_add_gtest(target source...)
function(vx_add_gtest target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  if(VX_CAN_RUN_TESTS)
    vx_register_gtest(${target})
  endif()
endfunction()

# The server of the test prefix, as a CTest fixture that every Windows test requires.
if(CMAKE_CROSSCOMPILING AND VX_CAN_RUN_TESTS)
  set(vx_wine_server ${PROJECT_SOURCE_DIR}/scripts/wine-server.sh)
  add_test(NAME win64.wine-server.start COMMAND bash ${vx_wine_server} start ${VX_TEST_WINEPREFIX})
  add_test(NAME win64.wine-server.stop COMMAND bash ${vx_wine_server} stop ${VX_TEST_WINEPREFIX})
  set_tests_properties(win64.wine-server.start PROPERTIES FIXTURES_SETUP vx_wine_server)
  set_tests_properties(win64.wine-server.stop PROPERTIES FIXTURES_CLEANUP vx_wine_server)
endif()
