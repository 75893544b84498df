// The file system on Windows: UTF-16 paths, files opened and made without
// following links, owner-only access lists, whole reads and writes, and the
// lock on the temporary directory.
//
// Windows keeps text in UTF-16; tailpack keeps it in UTF-8. The command line
// and the environment are read in their wide form and every path is turned
// back into UTF-16 for the wide file functions, so names outside the ANSI
// code page (Spiel_Über#060800) work as they do on Linux.
//
// The lock is LockFileEx on a file in the temporary directory, through a
// handle that no program started here inherits; Windows releases it when
// the process ends. The cruncher needs no copy: the job object ends it, and
// whatever it started, with tailpack.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <climits>
#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "platform/windows_internal.h"

namespace platform {

DWORD g_last_error = 0;
std::string g_error_insert;

std::wstring to_wide(const std::string& text)
{
    if (text.empty() || text.size() > INT_MAX) {
        return std::wstring();
    }
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    }
    return wide;
}

std::string to_utf8(const wchar_t* text, std::size_t length)
{
    if (length == 0 || length > INT_MAX) {
        return std::string();
    }
    const int size = static_cast<int>(length);
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, text, size, narrow.data(), bytes, nullptr, nullptr);
    }
    return narrow;
}

std::string to_utf8(const std::wstring& text)
{
    return to_utf8(text.data(), text.size());
}

namespace {

// --- Whose file it is ------------------------------------------------------

// A piece of the process token: its user, or the owner it gives new files.
std::vector<unsigned char> token_information(HANDLE token, TOKEN_INFORMATION_CLASS kind)
{
    DWORD size = 0;
    ::GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !::GetTokenInformation(token, kind, buffer.data(), size, &size)) {
        return {};
    }
    return buffer;
}

enum class Ownership { Own, Other, Unknown };

// Whether the file belongs to the user running tailpack: its owner is the
// user, or the owner that this user's programs give the files they make (the
// Administrators group, for an administrator whose programs run elevated). A
// file system that records no owner (FAT) has no other user's files.
Ownership file_ownership(HANDLE file)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = ::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                          nullptr, &descriptor);
    if (error != ERROR_SUCCESS) {
        fail_with(error);
        return Ownership::Unknown;
    }
    Ownership result = Ownership::Own;
    HANDLE token = nullptr;
    if (owner != nullptr) {
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
            fail();
            result = Ownership::Unknown;
        } else {
            const std::vector<unsigned char> user = token_information(token, TokenUser);
            const std::vector<unsigned char> default_owner = token_information(token, TokenOwner);
            const bool is_user =
                !user.empty() && ::EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid);
            const bool is_default_owner =
                !default_owner.empty() &&
                ::EqualSid(owner, reinterpret_cast<const TOKEN_OWNER*>(default_owner.data())->Owner);
            result = is_user || is_default_owner ? Ownership::Own : Ownership::Other;
            ::CloseHandle(token);
        }
    }
    ::LocalFree(descriptor);
    return result;
}

// A security descriptor that lets the user alone at a new file: the
// user's SID, full access, nothing inherited from the folder. Null when the
// system refuses one (the error is kept).
class OwnerOnlyAccess {
public:
    OwnerOnlyAccess()
    {
        HANDLE token = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
            fail();
            return;
        }
        const std::vector<unsigned char> user = token_information(token, TokenUser);
        ::CloseHandle(token);
        LPWSTR sid = nullptr;
        if (user.empty() ||
            !::ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, &sid)) {
            fail();
            return;
        }
        const std::wstring text = std::wstring(L"D:P(A;;FA;;;") + sid + L")";
        ::LocalFree(sid);
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &descriptor_,
                                                                    nullptr)) {
            fail();
            descriptor_ = nullptr;
        }
    }
    ~OwnerOnlyAccess() { ::LocalFree(descriptor_); }
    OwnerOnlyAccess(const OwnerOnlyAccess&) = delete;
    OwnerOnlyAccess& operator=(const OwnerOnlyAccess&) = delete;
    PSECURITY_DESCRIPTOR get() const { return descriptor_; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

}  // namespace

void close_handle(std::intptr_t handle)
{
    ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

std::string last_error_text()
{
    if (g_last_error == kBatchFileError) {
        return g_error_insert +
               " is a batch file, which only cmd.exe runs; tailpack starts programs (.exe, .com) directly";
    }
    wchar_t* buffer = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, g_last_error, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::string text;
    if (length == 0 || buffer == nullptr) {
        char number[32];
        std::snprintf(number, sizeof number, "error %lu", static_cast<unsigned long>(g_last_error));
        text = number;
    } else {
        text = to_utf8(buffer, length);
    }
    ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    const std::size_t insert_at = text.find("%1");
    if (!g_error_insert.empty() && insert_at != std::string::npos) {
        text.replace(insert_at, 2, g_error_insert);
    }
    return text;
}

RemoveResult remove_file(const std::string& path)
{
    if (::DeleteFileW(to_wide(path).c_str())) {
        return RemoveResult::Removed;
    }
    const DWORD error = ::GetLastError();
    // No file can stand under a name that Windows does not allow.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME) {
        return RemoveResult::NotThere;
    }
    fail_with(error);
    // Read-only media may refuse to remove even a name that is not there.
    if (::GetFileAttributesW(to_wide(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD lookup = ::GetLastError();
        if (lookup == ERROR_FILE_NOT_FOUND || lookup == ERROR_PATH_NOT_FOUND) {
            return RemoveResult::NotThere;
        }
    }
    return RemoveResult::Failed;
}

bool owned_by_another_user(const std::string& path)
{
    // Opened for its owner alone, a link or folder as itself.
    const HANDLE handle = ::CreateFileW(to_wide(path).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool other = file_ownership(handle) == Ownership::Other;
    ::CloseHandle(handle);
    return other;
}

bool is_searchable_folder(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(to_wide(path + "/.").c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string folder_of(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    if (separator != std::string::npos) {
        return path.substr(0, separator + 1);
    }
    // "C:name" lies in the current folder of drive C.
    if (path.size() >= 2 && path[1] == ':') {
        return path.substr(0, 2);
    }
    return std::string();
}

bool can_create_files_in(const std::string& folder)
{
    const DWORD attributes = ::GetFileAttributesW(to_wide(folder + ".").c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return true;
    }
    const DWORD error = ::GetLastError();
    // A missing folder, or a file in its place: what a file made there gets.
    if (attributes != INVALID_FILE_ATTRIBUTES || error == ERROR_FILE_NOT_FOUND) {
        return fail_with(ERROR_PATH_NOT_FOUND);
    }
    return fail_with(error);
}

FolderControl who_controls_folder(const std::string&)
{
    return FolderControl();  // each user's TEMP is the user's own
}

namespace {

// Whether the ANSI code page spells `text` exactly: no character turned
// into the default one, and none into a look-alike (Ł into L).
bool ansi_spells(const std::wstring& text)
{
    const UINT code_page = ::GetACP();
    if (text.empty() || code_page == CP_UTF8 || text.size() > INT_MAX) {
        return true;
    }
    const int size = static_cast<int>(text.size());
    BOOL used_default = FALSE;
    const int bytes =
        ::WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr, 0, nullptr, &used_default);
    if (bytes <= 0 || used_default) {
        return false;
    }
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, text.data(), size, narrow.data(), bytes, nullptr,
                          &used_default);
    const int length = ::MultiByteToWideChar(code_page, 0, narrow.data(), bytes, nullptr, 0);
    std::wstring back(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        ::MultiByteToWideChar(code_page, 0, narrow.data(), bytes, back.data(), length);
    }
    return !used_default && back == text;
}

}  // namespace

NameForAnsiProgram name_for_ansi_program(const std::string& path)
{
    NameForAnsiProgram name;
    const std::wstring wide = to_wide(path);
    if (ansi_spells(wide)) {
        return name;
    }
    std::wstring short_name(MAX_PATH, L'\0');
    DWORD length = ::GetShortPathNameW(wide.c_str(), short_name.data(), static_cast<DWORD>(short_name.size()));
    if (length >= short_name.size()) {
        short_name.resize(length);
        length = ::GetShortPathNameW(wide.c_str(), short_name.data(), static_cast<DWORD>(short_name.size()));
    }
    if (length == 0 || length >= short_name.size()) {
        // Not there: making the input file in it says so.
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        name.kind = attributes == INVALID_FILE_ATTRIBUTES ? NameForAnsiProgram::Kind::AsItIs
                                                          : NameForAnsiProgram::Kind::Unspellable;
        return name;
    }
    short_name.resize(length);
    // A volume without short names gives the long name back.
    if (!ansi_spells(short_name)) {
        name.kind = NameForAnsiProgram::Kind::Unspellable;
        return name;
    }
    name.kind = NameForAnsiProgram::Kind::ShortName;
    name.name = to_utf8(short_name);
    return name;
}

namespace {

bool is_reserved_device_name(std::string part)
{
    // Windows drops the spaces before the extension too: "NUL .TXT" is NUL.
    part = part.substr(0, part.find('.'));
    part = part.substr(0, part.find_last_not_of(' ') + 1);
    for (char& c : part) {
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (part == "NUL" || part == "CON" || part == "PRN" || part == "AUX") {
        return true;
    }
    return part.size() == 4 && (part.compare(0, 3, "COM") == 0 || part.compare(0, 3, "LPT") == 0) && part[3] >= '1' &&
           part[3] <= '9';
}

}  // namespace

bool is_valid_file_name(const std::string& path)
{
    std::size_t start = 0;
    if (path.compare(0, 4, "\\\\?\\") == 0) {
        start = 4;  // the long-path prefix
    }
    if (path.size() >= start + 2 && path[start + 1] == ':') {
        start += 2;  // a drive
    }
    std::size_t part_start = start;
    for (std::size_t at = start; at <= path.size(); ++at) {
        const bool end = at == path.size();
        if (!end && path[at] != '/' && path[at] != '\\') {
            if (std::string("<>:\"|?*").find(path[at]) != std::string::npos) {
                return fail_with(ERROR_INVALID_NAME);
            }
            continue;
        }
        const std::string part = path.substr(part_start, at - part_start);
        const bool folder = !end;
        if (is_reserved_device_name(part) ||
            (folder && !part.empty() && part != "." && part != ".." && (part.back() == ' ' || part.back() == '.'))) {
            return fail_with(ERROR_INVALID_NAME);
        }
        part_start = at + 1;
    }
    return true;
}

bool is_full_for_user(const std::string& folder)
{
    ULARGE_INTEGER free_to_user{};
    const std::wstring wide = to_wide(folder.empty() ? std::string("\\") : folder + "\\");
    return ::GetDiskFreeSpaceExW(wide.c_str(), &free_to_user, nullptr, nullptr) && free_to_user.QuadPart == 0;
}

void remove_unfinished_file(const std::string& path)
{
    ::DeleteFileW(to_wide(path).c_str());
}

OpenResult open_for_reading(const std::string& path, ReadRule rule, File& file, std::uint64_t& size)
{
    // A link is opened as itself, and refused below. A directory cannot be
    // opened without FILE_FLAG_BACKUP_SEMANTICS: Windows answers "access
    // denied", as it does to any program. Opening a pipe or device never
    // waits for the other end.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (rule == ReadRule::NoLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const HANDLE handle =
        ::CreateFileW(to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fail();
        return OpenResult::Failed;
    }
    OpenResult result = OpenResult::Opened;
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        result = OpenResult::NotRegularFile;  // a pipe or device
    } else if (!::GetFileInformationByHandle(handle, &information)) {
        fail();
        result = OpenResult::Failed;
    } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        fail_with(ERROR_ACCESS_DENIED);
        result = OpenResult::Failed;
    } else if (rule == ReadRule::NoLink && (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        fail_with(ERROR_CANT_RESOLVE_FILENAME);  // what Windows says of a link it will not follow
        result = OpenResult::Failed;
    }
    if (result != OpenResult::Opened) {
        ::CloseHandle(handle);
        return result;
    }
    size = static_cast<std::uint64_t>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
    file = File(reinterpret_cast<std::intptr_t>(handle));
    return OpenResult::Opened;
}

bool identify_file(const File& file, FileIdentity& identity)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle_of(file), &information)) {
        return fail();
    }
    const Ownership ownership = file_ownership(handle_of(file));
    if (ownership == Ownership::Unknown) {
        return false;
    }
    identity.volume = information.dwVolumeSerialNumber;
    identity.index = static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
    identity.owned_by_user = ownership == Ownership::Own;
    identity.mode = 0;
    return true;
}

bool read_exactly(const File& file, std::uint8_t* data, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        const DWORD chunk = static_cast<DWORD>(length - done < (1u << 30) ? length - done : (1u << 30));
        DWORD got = 0;
        if (!::ReadFile(handle_of(file), data + done, chunk, &got, nullptr)) {
            return fail();
        }
        if (got == 0) {
            return fail_with(ERROR_HANDLE_EOF);  // the file is shorter than its size said
        }
        done += got;
    }
    return true;
}

bool create_new_file(const std::string& path, NewFileAccess access, File& file)
{
    // A Plain file gets the folder's inherited permissions, a Private one an
    // access list of the user alone; the user's other programs may still
    // open it for writing. CREATE_NEW fails on any name that is taken, a
    // link's included.
    SECURITY_ATTRIBUTES security{};
    security.nLength = sizeof security;
    const OwnerOnlyAccess owner_only;
    if (access == NewFileAccess::Private) {
        if (owner_only.get() == nullptr) {
            return false;
        }
        security.lpSecurityDescriptor = owner_only.get();
    }
    const HANDLE handle = ::CreateFileW(
        to_wide(path).c_str(), GENERIC_WRITE | GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
        access == NewFileAccess::Private ? &security : nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return fail();
    }
    file = File(reinterpret_cast<std::intptr_t>(handle));
    return true;
}

bool hold_name_unreadable(const std::string&)
{
    // Each user's TEMP is the user's own: removing a stale side file is enough.
    return true;
}

bool last_error_was_file_exists()
{
    return g_last_error == ERROR_FILE_EXISTS || g_last_error == ERROR_ALREADY_EXISTS;
}

bool write_all(const File& file, const std::uint8_t* data, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        const DWORD chunk = static_cast<DWORD>(length - done < (1u << 30) ? length - done : (1u << 30));
        DWORD put = 0;
        if (!::WriteFile(handle_of(file), data + done, chunk, &put, nullptr)) {
            return fail();
        }
        if (put == 0) {
            return fail_with(ERROR_WRITE_FAULT);
        }
        done += put;
    }
    return true;
}

bool flush_to_disk(const File& file)
{
    return ::FlushFileBuffers(handle_of(file)) || fail();
}

bool close_file(File& file)
{
    return ::CloseHandle(reinterpret_cast<HANDLE>(file.release())) != 0 || fail();
}

bool replace_file(const std::string& from, const std::string& to)
{
    return ::MoveFileExW(to_wide(from).c_str(), to_wide(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
           fail();
}

namespace {

// What a failed LockFileEx says: a file system without locks, or a lock
// this run cannot have.
LockResult lock_failure()
{
    fail();
    return g_last_error == ERROR_NOT_SUPPORTED || g_last_error == ERROR_INVALID_FUNCTION ? LockResult::NoLocks
                                                                                         : LockResult::Unusable;
}

}  // namespace

LockResult try_lock(const std::string& path, File& lock)
{
    // Any run may share the folder, so the file is shared for everything;
    // one that this user may only read is enough for the lock.
    const std::wstring wide_path = to_wide(path);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE handle =
        ::CreateFileW(wide_path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
        handle = ::CreateFileW(wide_path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, flags, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        // A name that is there (a folder, a file the user may not read) is
        // a lock file that cannot be used; no name at all, in a folder that
        // takes none, is no lock file.
        fail();
        return ::GetFileAttributesW(wide_path.c_str()) == INVALID_FILE_ATTRIBUTES ? LockResult::NoLockFile
                                                                                  : LockResult::Unusable;
    }
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        return LockResult::NotRegularFile;  // a pipe or device
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle, &information)) {
        fail();
        ::CloseHandle(handle);
        return LockResult::Unusable;
    }
    if ((information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        fail_with(ERROR_CANT_RESOLVE_FILENAME);  // what Windows says of a link it will not follow
        ::CloseHandle(handle);
        return LockResult::Unusable;
    }
    lock = File(reinterpret_cast<std::intptr_t>(handle));
    OVERLAPPED at_start{};
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at_start)) {
        return LockResult::Locked;
    }
    if (::GetLastError() == ERROR_LOCK_VIOLATION) {
        return LockResult::Busy;
    }
    const LockResult result = lock_failure();
    lock.reset();
    return result;
}

LockResult wait_for_lock(const File& lock)
{
    OVERLAPPED at_start{};
    return ::LockFileEx(handle_of(lock), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at_start) ? LockResult::Locked
                                                                                      : lock_failure();
}

void release_lock(File& lock)
{
    OVERLAPPED at_start{};
    ::UnlockFileEx(handle_of(lock), 0, 1, 0, &at_start);
    lock.reset();
}

}  // namespace platform
