// Whole-file work on top of the platform layer. On failure the system's
// error is kept, ready for report_system_error.
#ifndef TAILPACK_CONVERT_FILE_IO_H
#define TAILPACK_CONVERT_FILE_IO_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/platform.h"

namespace tailpack {

struct ByteSpan {
    const std::uint8_t* data;
    std::size_t length;
};

enum class Durability { Plain, FlushedToDisk };

// Creates the new file `path` and writes the parts into it, one after the
// other. A file that could not be written whole is removed again: a partial
// file must never be taken for a whole one.
bool write_new_file(const std::string& path, platform::NewFileAccess access,
                    std::initializer_list<ByteSpan> parts, Durability durability);

}  // namespace tailpack

#endif
