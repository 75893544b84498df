// Whole-file reads and writes on POSIX file descriptors. Every call is
// checked; on failure errno says why, ready for report_system_error.
#ifndef TAILPACK_CONVERT_FILE_IO_H
#define TAILPACK_CONVERT_FILE_IO_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace tailpack {

// Opens a regular file for reading (extra_flags such as O_NOFOLLOW added) and
// finds its size. Returns the descriptor, or -1 with errno set: EISDIR for a
// directory, EINVAL for anything else that is not a regular file.
int open_regular_file(const std::string& path, int extra_flags, std::size_t& size);

// Reads exactly `length` bytes; a file that ends early fails with EIO.
bool read_exactly(int fd, std::uint8_t* data, std::size_t length);

// Writes all `length` bytes, however many calls that takes.
bool write_all(int fd, const std::uint8_t* data, std::size_t length);

// Closes fd after work on it that succeeded (`ok`) or failed. Returns whether
// both the work and the close succeeded; errno tells the first failure.
bool close_after(int fd, bool ok);

}  // namespace tailpack

#endif
