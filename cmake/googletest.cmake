# Whether the tests are built, and the GoogleTest they are built with. The
# tool itself needs only a C++17 compiler and CMake; the tests need
# GoogleTest as well:
#   TAILPACK_TESTS=AUTO  the tests when GoogleTest is found; without it the
#                        tool alone, and configure says why (the default)
#   TAILPACK_TESTS=ON    the tests, or a configure error that names what to
#                        install (tests/run_all.sh asks for this)
#   TAILPACK_TESTS=OFF   the tool alone
# CMake's own -DBUILD_TESTING=OFF is taken as OFF too. Sets
# TAILPACK_BUILD_TESTS.
#
# The installed GoogleTest is built for this system's compiler and C++
# library; a cross build, or a build with another C++ library (clang with
# libc++), builds its own from the source (Debian's googletest package puts
# it in /usr/src/googletest).
set(TAILPACK_TESTS AUTO CACHE STRING "Build the tests: AUTO (when GoogleTest is found), ON or OFF")
set_property(CACHE TAILPACK_TESTS PROPERTY STRINGS AUTO ON OFF)
string(TOUPPER "${TAILPACK_TESTS}" tailpack_tests)
if(NOT tailpack_tests MATCHES "^(AUTO|ON|OFF)$")
  message(FATAL_ERROR "TAILPACK_TESTS is '${TAILPACK_TESTS}', not AUTO, ON or OFF")
endif()
if(DEFINED BUILD_TESTING AND NOT BUILD_TESTING)
  set(tailpack_tests OFF)
endif()
option(TAILPACK_GTEST_FROM_SOURCE "Build GoogleTest from its source along with the tests" ${CMAKE_CROSSCOMPILING})
set(TAILPACK_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source, for TAILPACK_GTEST_FROM_SOURCE")

set(TAILPACK_BUILD_TESTS OFF)
if(tailpack_tests STREQUAL "OFF")
  message(STATUS "Tests: off (TAILPACK_TESTS=OFF)")
  return()
endif()
if(TAILPACK_GTEST_FROM_SOURCE)
  if(EXISTS "${TAILPACK_GTEST_SOURCE}/CMakeLists.txt")
    set(TAILPACK_BUILD_TESTS ON)
  else()
    set(tailpack_gtest_missing "GoogleTest's source is not in '${TAILPACK_GTEST_SOURCE}' (Debian's package googletest \
puts it in /usr/src/googletest; -DTAILPACK_GTEST_SOURCE=PATH names another folder)")
  endif()
else()
  find_package(GTest)
  if(GTest_FOUND)
    set(TAILPACK_BUILD_TESTS ON)
  else()
    set(tailpack_gtest_missing "GoogleTest was not found (Debian's package libgtest-dev; \
-DTAILPACK_GTEST_FROM_SOURCE=ON builds it from its source instead)")
  endif()
endif()
if(TAILPACK_BUILD_TESTS)
  message(STATUS "Tests: on")
elseif(tailpack_tests STREQUAL "ON")
  # The request is not kept in the cache: configured again without it, as
  # the README's next commands are, the build is AUTO's again rather than
  # stopped by what an earlier command asked for.
  set_property(CACHE TAILPACK_TESTS PROPERTY VALUE AUTO)
  message(FATAL_ERROR "TAILPACK_TESTS is ON, but ${tailpack_gtest_missing}. Install it, or configure with "
    "-DTAILPACK_TESTS=AUTO to build the tool without its tests.")
else()
  message(STATUS "Tests: off, since ${tailpack_gtest_missing}. The tool builds without them; "
    "-DTAILPACK_TESTS=ON makes this an error.")
endif()
