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

# Under Wine, one server for the test prefix stays up from the first Windows test to the last
# (scripts/wine-server.sh): started and checked by a setup test, stopped by a cleanup test. Every
# Windows test names the prefix and has the emulator insist on that server, so a server that went
# away fails the test at once instead of each process booting a Wine of its own.
if(CMAKE_CROSSCOMPILING)
  set(VX_TEST_WINEPREFIX ${PROJECT_SOURCE_DIR}/build/wineprefix
      CACHE PATH "Wine prefix the Windows tests run in")
  set(VX_WINE_TEST_ENVIRONMENT "VX_WINEPREFIX=${VX_TEST_WINEPREFIX};VX_WINE_PERSISTENT=1")
endif()

# Registers a built GoogleTest program with CTest. Natively each case is a test of its own (listed
# when CTest starts, which takes milliseconds). Under Wine each process start costs a second or
# more, so the program is one test named "win64.PROGRAM"; GoogleTest prints every case and each
# failure, and registering it starts no Wine. FIXTURES are required by every test made, and
# PROPERTIES (name and value pairs) set on each.
#   vx_register_gtest(target [TEST_PREFIX prefix] [EMULATOR command...] [FIXTURES name...]
#                     [PROPERTIES name value...])
function(vx_register_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX" "EMULATOR;FIXTURES;PROPERTIES")
  if(CMAKE_CROSSCOMPILING)
    set(name win64.${target})
    add_test(NAME ${name} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${VX_WINE_TEST_ENVIRONMENT}"
                                            FIXTURES_REQUIRED "vx_wine_server;${arg_FIXTURES}")
    if(arg_PROPERTIES)
      set_tests_properties(${name} PROPERTIES ${arg_PROPERTIES})
    endif()
    if(arg_EMULATOR)
      set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${arg_EMULATOR}")
    endif()
  else()
    set(properties ${arg_PROPERTIES})
    if(arg_FIXTURES)
      string(REPLACE ";" "\\;" fixtures "${arg_FIXTURES}")
      list(APPEND properties FIXTURES_REQUIRED "${fixtures}")
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
                         TEST_PREFIX "${arg_TEST_PREFIX}"
                         PROPERTIES ${properties})
  endif()
endfunction()

# Adds a GoogleTest program. It is always built (so the 32-bit build links it), and registered
# with CTest where it can run. TEST_PREFIX goes before each native case's CTest name, for
# programs built from the same test source.
#   vx_add_gtest(target [TEST_PREFIX prefix] source...)
function(vx_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX" "")
  add_executable(${target} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  if(VX_CAN_RUN_TESTS)
    vx_register_gtest(${target} TEST_PREFIX "${arg_TEST_PREFIX}")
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
