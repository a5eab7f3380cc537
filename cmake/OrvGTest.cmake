# GoogleTest for the test programs. A native build uses the installed package;
# a cross build (or a host without the package) builds Debian's googletest
# sources for the target, so the test programs link a gtest of their own ABI.
set(ORV_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources built when cross-compiling")

if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest QUIET)
endif()
if(NOT GTest_FOUND)
  if(NOT EXISTS "${ORV_GTEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest not found: install libgtest-dev, or googletest and set ORV_GTEST_SOURCE_DIR")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  add_subdirectory("${ORV_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
endif()
include(GoogleTest)

if(CMAKE_CROSSCOMPILING)
  # Listing a test program's cases needs the emulator (Wine); do it when the
  # tests run, not after every link.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
