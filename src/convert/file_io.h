// Whole-file work on top of the platform layer. On failure the system's
// error is kept, ready for report_system_error. Its functions take the
// platform layer's read rule and new file's access as they are: a caller
// that makes no call of the system itself (staging) names them through this
// header, without including platform.h.
#ifndef TAILPACK_CONVERT_FILE_IO_H
#define TAILPACK_CONVERT_FILE_IO_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "convert/image_buffer.h"
#include "platform/platform.h"

namespace tailpack {

enum class Durability { Plain, FlushedToDisk };

// Creates the new file `path` and writes the parts into it, one after the
// other. A file that could not be written whole is removed again: a partial
// file must never be taken for a whole one.
bool write_new_file(const std::string& path, platform::NewFileAccess access, std::initializer_list<ByteSpan> parts,
                    Durability durability);

enum class ReadResult {
    Read,
    OpenFailed,      // the system's error says why
    NotRegularFile,  // a FIFO, device or the like
    TooLarge,        // more than max_size bytes: nothing read
    ReadFailed,      // the system's error says why
};

struct WholeFile {
    ReadResult result = ReadResult::OpenFailed;
    std::uint64_t size = 0;           // the file's size, also when TooLarge
    platform::FileIdentity identity;  // of the file opened (also when TooLarge)
};

// Reads the whole regular file at `path`, of at most max_size bytes, into
// `bytes`.
WholeFile read_whole_file(const std::string& path, platform::ReadRule rule, std::uint64_t max_size,
                          std::vector<std::uint8_t>& bytes);

}  // namespace tailpack

#endif
