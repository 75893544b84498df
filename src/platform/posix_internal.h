// What the POSIX side's two files share: the error of the last failed call
// and the descriptor inside a File.
#ifndef TAILPACK_PLATFORM_POSIX_INTERNAL_H
#define TAILPACK_PLATFORM_POSIX_INTERNAL_H

#include <cerrno>

#include "platform/platform.h"

namespace platform {

// The error of the last call that failed, kept apart from errno, which the
// messages printed before it is reported can change.
extern int g_last_error;

inline bool fail_with(int error)
{
    g_last_error = error;
    return false;
}

inline bool fail()
{
    return fail_with(errno);
}

inline int descriptor(const File& file)
{
    return static_cast<int>(file.handle());
}

}  // namespace platform

#endif
