# Cross build for 64-bit Windows from Linux with Debian's MinGW-w64
# (g++-mingw-w64-x86-64-posix: the -posix variant, which has C++ threads):
#
#     cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake
#     cmake --build build-windows -j
#
# The tests run under Wine when it is installed: ctest starts each test
# program through it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAILPACK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAILPACK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAILPACK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TAILPACK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAILPACK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian installs the 64-bit loader as /usr/lib/wine/wine64 and a `wine`
# wrapper on PATH; either runs a 64-bit program.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(TAILPACK_WINE NAMES wine wine64 PATHS /usr/lib/wine)
  if(TAILPACK_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TAILPACK_WINE})
  endif()
endif()
