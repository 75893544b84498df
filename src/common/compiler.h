// What tailpack asks of the compiler beyond standard C++17, in one place:
// hints for the hot loops of the 6502 core and the Apple II check, and the
// check of printf-style formats. This is a matter of the compiler alone, not
// of the system the program runs on, so every layer may include it; it
// includes nothing of tailpack's and no system header but, under MinGW-w64,
// <cstdio>. GCC and clang (which also defines __GNUC__) take all of these;
// another compiler gets none of them, and the code means the same.
#ifndef TAILPACK_COMMON_COMPILER_H
#define TAILPACK_COMMON_COMPILER_H

#if defined(__GNUC__)

// A condition that is almost never true, for the slow paths of the memory
// map's bus (a read of a marked byte, an access from C000 up): the compiler
// lays the common path out straight.
#define TAILPACK_UNLIKELY(condition) __builtin_expect(static_cast<bool>(condition), 0)

// A function inlined wherever it is called, even into a switch so large
// that the compiler would decline on its own.
#define TAILPACK_ALWAYS_INLINE [[gnu::always_inline]]

// A function into which everything it calls is inlined: the run loops, so
// that the whole of the 6502's step and the bus sit in one body.
#define TAILPACK_FLATTEN [[gnu::flatten]]

// A function that takes printf's format at parameter format_index and its
// arguments from first_argument: the compiler checks each call. MinGW-w64's
// GCC (which defines __MINGW32__) builds against its own C runtime's printf,
// which knows %zu and %llu as glibc's does, and names that flavour
// __MINGW_PRINTF_FORMAT; checking against Microsoft's printf instead would
// refuse them.
#if defined(__MINGW32__)
#include <cstdio>  // with MinGW-w64's runtime, defines __MINGW_PRINTF_FORMAT
#define TAILPACK_PRINTF_FORMAT(format_index, first_argument)                                                           \
    __attribute__((format(__MINGW_PRINTF_FORMAT, format_index, first_argument)))
#else
#define TAILPACK_PRINTF_FORMAT(format_index, first_argument)                                                           \
    __attribute__((format(printf, format_index, first_argument)))
#endif

#else

#define TAILPACK_UNLIKELY(condition) (condition)
#define TAILPACK_ALWAYS_INLINE
#define TAILPACK_FLATTEN
#define TAILPACK_PRINTF_FORMAT(format_index, first_argument)

#endif

#endif
