#include "convert/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tailpack {

int open_regular_file(const std::string& path, int extra_flags, std::size_t& size)
{
    // O_NONBLOCK keeps a FIFO from hanging the open; it changes nothing for
    // the regular files that are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | extra_flags);
    if (fd < 0) {
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    size = static_cast<std::size_t>(status.st_size);
    return fd;
}

bool read_exactly(int fd, std::uint8_t* data, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::read(fd, data + done, length - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            errno = EIO;  // the file is shorter than its size said
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool write_all(int fd, const std::uint8_t* data, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t put = ::write(fd, data + done, length - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (put == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool close_after(int fd, bool ok)
{
    const int work_errno = errno;
    const bool closed = ::close(fd) == 0;
    if (!ok) {
        errno = work_errno;
        return false;
    }
    return closed;
}

}  // namespace tailpack
