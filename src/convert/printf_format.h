// The compiler's check of printf-style formats, for the functions that take
// one. This is a matter of the compiler alone, not of the system the program
// runs on: GCC and clang take the format attribute, other compilers get no
// check. MinGW-w64's GCC (which defines __MINGW32__) builds against its own
// C runtime's printf, which knows %zu and %llu as glibc's does, and names
// that flavour __MINGW_PRINTF_FORMAT; checking against Microsoft's printf
// instead would refuse them.
#ifndef TAILPACK_CONVERT_PRINTF_FORMAT_H
#define TAILPACK_CONVERT_PRINTF_FORMAT_H

#include <cstdio>  // with MinGW-w64's runtime, defines __MINGW_PRINTF_FORMAT

#if defined(__MINGW32__)
#define TAILPACK_PRINTF_FORMAT(format_index, first_argument)                                                           \
    __attribute__((format(__MINGW_PRINTF_FORMAT, format_index, first_argument)))
#elif defined(__GNUC__)
#define TAILPACK_PRINTF_FORMAT(format_index, first_argument)                                                           \
    __attribute__((format(printf, format_index, first_argument)))
#else
#define TAILPACK_PRINTF_FORMAT(format_index, first_argument)
#endif

#endif
