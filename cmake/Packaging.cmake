# What a Windows user gets: the viewer, the stand-in library and the console companion, each with
# a version resource, zipped with a short README and the licence (`cpack -G ZIP`, or
# scripts/package.sh for both architectures).
if(NOT WIN32)
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/VersionInfo.cmake)
vx_add_version_info(Project1 "Vantrelix fields viewer")
vx_add_version_info(Vantrelix "Vantrelix analysis library (stand-in)")
vx_add_version_info(vantrelix-fields "Vantrelix fields, console companion")

install(TARGETS Project1 vantrelix-fields RUNTIME DESTINATION . COMPONENT viewer)
# The library goes beside the program, where the program looks for it; no import library.
install(TARGETS Vantrelix RUNTIME DESTINATION . COMPONENT viewer
        LIBRARY DESTINATION . COMPONENT viewer)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README.txt ${PROJECT_SOURCE_DIR}/LICENSE.txt
        DESTINATION . COMPONENT viewer)

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(vx_architecture win64)
else()
  set(vx_architecture win32)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME vantrelix-fields-viewer)
set(CPACK_PACKAGE_VENDOR "Vantrelix fields viewer project")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME ${vx_architecture})
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${vx_architecture})
# One folder of the package's name holds everything, so unpacking never scatters files.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_COMPONENTS_ALL viewer)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE.txt)
include(CPack)
