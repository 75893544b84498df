// The file system on Linux, macOS and other POSIX systems: files opened
// and made without following links where a link could be planted, whole
// reads and writes, and the lock on the temporary directory.
//
// The lock is flock() on a file in the temporary directory. It belongs to
// the open file, not the process: tailpack's own descriptor is
// close-on-exec, but the cruncher gets a copy, and so does whatever it
// starts. The lock is released when the last of them closes, so a cruncher
// that outlives tailpack (killed by SIGKILL, or left running by a wrapper)
// keeps later runs away from the temporary files until it has written them.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_internal.h"

namespace platform {

int g_last_error = 0;

namespace {

std::string base_name_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void close_handle(std::intptr_t handle)
{
    ::close(static_cast<int>(handle));
}

std::string last_error_text()
{
    return std::strerror(g_last_error);
}

RemoveResult remove_file(const std::string& path)
{
    // unlink, not remove: remove would also take an empty directory.
    if (::unlink(path.c_str()) == 0) {
        return RemoveResult::Removed;
    }
    if (errno == ENOENT || errno == ENOTDIR) {
        return RemoveResult::NotThere;
    }
    fail();
    // A read-only file system refuses to remove even a name that is not
    // there (EROFS): nothing was there to remove.
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        return RemoveResult::NotThere;
    }
    return RemoveResult::Failed;
}

bool owned_by_another_user(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && status.st_uid != ::geteuid();
}

bool is_searchable_folder(const std::string& path)
{
    // Looking up "." in it needs the right to search it.
    struct stat status {};
    return ::stat((path + "/.").c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool can_create_files_in(const std::string& folder)
{
    // "out/." is no folder, with the error a file made in it gets, unless
    // "out" is one; the test is of the user's effective rights, as the
    // making of the file would be.
    const std::string path = folder + ".";
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0 || fail();
}

namespace {

// The user's name, or "" when the system has none for the user.
std::string user_name(uid_t user)
{
    std::vector<char> buffer(1024);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    return found != nullptr ? found->pw_name : "";
}

// Whether `group` is the user's private group: named as the user, with no
// other member listed. Who has it as their primary group is not listed
// there, and is not looked for.
bool is_private_group(gid_t group, const std::string& user)
{
    if (user.empty()) {
        return false;
    }
    std::vector<char> buffer(1024);
    struct group entry {};
    struct group* found = nullptr;
    while (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (found == nullptr || user != found->gr_name) {
        return false;
    }
    for (char** member = found->gr_mem; *member != nullptr; ++member) {
        if (user != *member) {
            return false;
        }
    }
    return true;
}

// A name looked up on the way: a folder, or a link, with whether the
// folder it is in can be written by others and whether it names the end.
struct Looked {
    std::string path;
    struct stat status {};
    bool link = false;
    bool in_a_shared_folder = false;  // links only
    bool last = false;                // links only: the path's own last name
};

bool writable_by_others(const struct stat& status)
{
    // The user's and the group's names are looked up only for a folder that
    // its group may write, which most paths have none of.
    return (status.st_mode & S_IWOTH) != 0 ||
           ((status.st_mode & S_IWGRP) != 0 && !is_private_group(status.st_gid, user_name(::geteuid())));
}

void push_parts(std::deque<std::string>& parts, const std::string& path)
{
    std::vector<std::string> split;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) {
            split.push_back(path.substr(start, slash - start));
        }
        start = slash + 1;
    }
    parts.insert(parts.begin(), split.begin(), split.end());
}

}  // namespace

FolderControl who_controls_folder(const std::string& path)
{
    // The path is resolved as the system resolves it, a name at a time, so
    // that every folder a name is looked up in is seen, the folders of links
    // on the way included: a link in another's folder can be pointed
    // elsewhere between this look and the cruncher's open.
    constexpr int kMostLinks = 40;  // Linux's own limit
    FolderControl control;
    control.kind = FolderControl::Kind::NotThere;
    std::deque<std::string> parts;
    // Where the look stops short, what was looked up on the way is judged
    // all the same: a link or folder that someone else controls can be
    // what makes it stop (a link swapped meanwhile, one that leads nowhere
    // yet, or a path grown too long), and can lead somewhere else by the
    // time the cruncher opens its files.
    bool stopped = false;
    push_parts(parts, path);
    if (path.empty() || path[0] != '/') {
        std::vector<char> cwd(4096);
        while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
            if (errno != ERANGE) {
                return control;
            }
            cwd.resize(cwd.size() * 2);
        }
        push_parts(parts, cwd.data());
    }
    std::vector<Looked> looked(1);
    looked[0].path = "/";
    if (::stat("/", &looked[0].status) != 0) {
        return control;
    }
    const uid_t user = ::geteuid();
    std::vector<std::size_t> resolved = {0};  // the folders of the path so far, from the root
    int links = 0;
    while (!parts.empty()) {
        const std::string part = parts.front();
        parts.pop_front();
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            if (resolved.size() > 1) {
                resolved.pop_back();
            }
            continue;
        }
        const Looked& in = looked[resolved.back()];
        Looked next;
        next.path = (in.path == "/" ? "" : in.path) + "/" + part;
        if (::lstat(next.path.c_str(), &next.status) != 0) {
            stopped = true;
            break;
        }
        if (S_ISLNK(next.status.st_mode)) {
            next.link = true;
            next.in_a_shared_folder = writable_by_others(in.status);
            next.last = parts.empty();
            looked.push_back(next);
            std::vector<char> target(static_cast<std::size_t>(next.status.st_size) + 1);
            const ssize_t length = ::readlink(next.path.c_str(), target.data(), target.size());
            if (++links > kMostLinks || length < 0 || static_cast<std::size_t>(length) >= target.size()) {
                stopped = true;
                break;
            }
            const std::string to(target.data(), static_cast<std::size_t>(length));
            if (!to.empty() && to[0] == '/') {
                resolved.resize(1);
            }
            push_parts(parts, to);
            continue;
        }
        if (!S_ISDIR(next.status.st_mode)) {
            stopped = true;
            break;
        }
        looked.push_back(next);
        resolved.push_back(looked.size() - 1);
    }
    // In the order they were looked up in, from the root: the first that
    // gives others control.
    const std::size_t reached = resolved.back();
    for (std::size_t index = 0; index < looked.size(); ++index) {
        const Looked& entry = looked[index];
        control.folder = entry.path;
        control.owner = entry.status.st_uid;
        const bool own = entry.status.st_uid == user || entry.status.st_uid == 0;
        if (entry.link) {
            // Whoever may write a link's folder, its owner in a sticky one,
            // can change where it leads.
            if (entry.in_a_shared_folder && !own) {
                control.kind = FolderControl::Kind::OwnedByAnotherUser;
                control.itself = entry.last;
                return control;
            }
            continue;
        }
        control.itself = !stopped && index == reached;
        if (!own) {
            control.kind = FolderControl::Kind::OwnedByAnotherUser;
            return control;
        }
        if (writable_by_others(entry.status) && (entry.status.st_mode & S_ISVTX) == 0) {
            control.kind = FolderControl::Kind::WritableByOthers;
            return control;
        }
    }
    if (stopped) {
        FolderControl not_there;
        not_there.kind = FolderControl::Kind::NotThere;
        return not_there;
    }
    return FolderControl();
}

NameForAnsiProgram name_for_ansi_program(const std::string&)
{
    return NameForAnsiProgram();  // arguments are bytes, taken as they are
}

bool is_valid_file_name(const std::string&)
{
    return true;  // any name but "" and one too long, which the making of it reports
}

bool is_full_for_user(const std::string& folder)
{
    struct statvfs status {};
    return ::statvfs((folder.empty() ? std::string("/") : folder).c_str(), &status) == 0 && status.f_bavail == 0;
}

void remove_unfinished_file(const std::string& path)
{
    ::unlink(path.c_str());
}

OpenResult open_for_reading(const std::string& path, ReadRule rule, File& file, std::uint64_t& size)
{
    // O_NONBLOCK keeps a FIFO from hanging the open; it changes nothing for
    // the regular files that are read.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (rule == ReadRule::NoLink ? O_NOFOLLOW : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        fail();
        return OpenResult::Failed;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        fail();
        ::close(fd);
        return OpenResult::Failed;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        if (S_ISDIR(status.st_mode)) {
            fail_with(EISDIR);
            return OpenResult::Failed;
        }
        return OpenResult::NotRegularFile;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    file = File(fd);
    return OpenResult::Opened;
}

bool identify_file(const File& file, FileIdentity& identity)
{
    struct stat status {};
    if (::fstat(descriptor(file), &status) != 0) {
        return fail();
    }
    identity.volume = static_cast<std::uint64_t>(status.st_dev);
    identity.index = static_cast<std::uint64_t>(status.st_ino);
    identity.owned_by_user = status.st_uid == ::geteuid();
    identity.mode = static_cast<std::uint32_t>(status.st_mode & 07777);
    return true;
}

bool read_exactly(const File& file, std::uint8_t* data, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::read(descriptor(file), data + done, length - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail();
        }
        if (got == 0) {
            return fail_with(EIO);  // the file is shorter than its size said
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool create_new_file(const std::string& path, NewFileAccess access, File& file)
{
    const mode_t mode = access == NewFileAccess::Private ? 0600 : 0666;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        return fail();
    }
    // The umask may take bits away; a private file is the user's to write.
    if (access == NewFileAccess::Private && ::fchmod(fd, 0600) != 0) {
        fail();
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    file = File(fd);
    return true;
}

bool hold_name_unreadable(const std::string& path)
{
    // A relative link resolves beside itself: to itself.
    return ::symlink(base_name_of(path).c_str(), path.c_str()) == 0 || fail();
}

bool last_error_was_file_exists()
{
    return g_last_error == EEXIST;
}

bool write_all(const File& file, const std::uint8_t* data, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t put = ::write(descriptor(file), data + done, length - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail();
        }
        if (put == 0) {
            return fail_with(EIO);
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool flush_to_disk(const File& file)
{
    while (::fsync(descriptor(file)) != 0) {
        if (errno != EINTR) {
            return fail();
        }
    }
    return true;
}

bool close_file(File& file)
{
    return ::close(static_cast<int>(file.release())) == 0 || fail();
}

bool replace_file(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 || fail();
}

namespace {

// Opens the lock file, or makes it. Made here, it is readable by everyone
// whatever the umask (a umask of 077 would lock every other user out); it
// is opened for writing where the user may, which some file systems (NFS)
// want for the lock, and for reading alone where not, which is enough for
// flock elsewhere. -1, with the error kept, when it cannot be.
int open_lock_file(const std::string& path)
{
    constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;  // never a link; a FIFO never waits
    // Made or removed by another run in between, it is looked for again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | kFlags);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            fd = ::open(path.c_str(), O_RDONLY | kFlags);
        }
        if (fd >= 0) {
            return fd;
        }
        if (errno != ENOENT) {
            fail();
            return -1;
        }
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0644);
        if (fd >= 0) {
            ::fchmod(fd, 0644);
            return fd;
        }
        if (errno != EEXIST) {
            fail();
            return -1;
        }
    }
    fail();
    return -1;
}

// What a failed flock says: a file system without locks, or a lock this
// run cannot have.
LockResult lock_failure()
{
    fail();
    return g_last_error == ENOLCK || g_last_error == EOPNOTSUPP || g_last_error == ENOTSUP ? LockResult::NoLocks
                                                                                           : LockResult::Unusable;
}

}  // namespace

LockResult try_lock(const std::string& path, File& lock)
{
    const int fd = open_lock_file(path);
    if (fd < 0) {
        // A name that is there (a directory, a link, a file the user may not
        // read) is a lock file that cannot be used; no name at all, in a
        // directory that takes none, is no lock file.
        const int error = g_last_error;
        struct stat status {};
        const bool there = ::lstat(path.c_str(), &status) == 0;
        fail_with(error);
        if (!there) {
            return LockResult::NoLockFile;
        }
        return S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ||
                       S_ISSOCK(status.st_mode)
                   ? LockResult::NotRegularFile
                   : LockResult::Unusable;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        fail();
        ::close(fd);
        return LockResult::Unusable;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        if (S_ISDIR(status.st_mode)) {
            fail_with(EISDIR);
            return LockResult::Unusable;
        }
        return LockResult::NotRegularFile;
    }
    lock = File(fd);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno == EWOULDBLOCK) {
            return LockResult::Busy;
        }
        const LockResult result = lock_failure();
        lock.reset();
        return result;
    }
    return LockResult::Locked;
}

LockResult wait_for_lock(const File& lock)
{
    while (::flock(descriptor(lock), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return lock_failure();
        }
    }
    return LockResult::Locked;
}

void release_lock(File& lock)
{
    // A close, never LOCK_UN: a cruncher that still holds the open file
    // keeps the lock.
    lock.reset();
}

}  // namespace platform
