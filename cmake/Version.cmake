# Every program of the suite carries the same version stamp, generated from the project version.
set(SUITE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${PROJECT_VERSION_TWEAK}")
if(NOT PROJECT_VERSION_TWEAK)
  set(SUITE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
endif()

# One generated header holds the stamp, included as "cmake/VersionStamp.h"; each program includes it
# in its entry file (the one with wxIMPLEMENT_APP) and links suite_version (see cmake/VersionStamp.h.in).
configure_file(${CMAKE_CURRENT_LIST_DIR}/VersionStamp.h.in ${PROJECT_BINARY_DIR}/generated/cmake/VersionStamp.h @ONLY)
add_library(suite_version INTERFACE)
target_include_directories(suite_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
