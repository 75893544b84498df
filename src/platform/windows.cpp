// The operating system on Windows.
//
// Windows keeps text in UTF-16; tailpack keeps it in UTF-8. The command line
// and the environment are read in their wide form and every path is turned
// back into UTF-16 for the wide file functions, so names outside the ANSI
// code page (Spiel_Über#060800) work as they do on Linux.
//
// The cruncher is found as cmd.exe finds a command: the current directory
// first (unless NoDefaultCurrentDirectoryInExePath is set, Windows' own
// switch for that), then each PATH folder; in each, the name itself when it
// has an extension, then the name with each PATHEXT extension. It is started
// with CreateProcessW and one command line that the C runtime splits back
// into exactly our words; no cmd.exe is ever in between. A batch file found
// first is refused, since Windows would run it through cmd.exe, which acts
// on % ^ & ! in the paths.
//
// While the cruncher runs, Ctrl+C, Ctrl+Break and a closed console end it
// and are reported as SIGINT, SIGTERM and SIGHUP are on POSIX systems. It
// also runs in a job object that ends it when the job's last handle goes, so
// it never outlives a tailpack that was killed.
//
// The lock is LockFileEx on a file in the temporary directory, through a
// handle that no program started here inherits; Windows releases it when
// the process ends. The cruncher needs no copy: the job object ends it, and
// whatever it started, with tailpack.
#include <windows.h>

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <sddl.h>
#include <shellapi.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace platform {

namespace {

// The error of the last call that failed, and the text that stands for
// "%1" in the system's message for it (the program that would not start).
DWORD g_last_error = 0;
std::string g_error_insert;

// tailpack's own error codes: bit 29 marks a code as an application's.
constexpr DWORD kBatchFileError = 0x20000001;

bool fail_with(DWORD error, const std::string& insert = std::string())
{
    g_last_error = error;
    g_error_insert = insert;
    return false;
}

bool fail()
{
    return fail_with(::GetLastError());
}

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

HANDLE handle_of(File file)
{
    return reinterpret_cast<HANDLE>(file.handle);
}

File from_handle(HANDLE handle)
{
    File file;
    file.handle = reinterpret_cast<std::intptr_t>(handle);
    return file;
}

// The value of a variable of the wide environment.
std::optional<std::wstring> wide_environment_variable(const wchar_t* name)
{
    std::wstring value(256, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                return std::nullopt;
            }
            return std::wstring();
        }
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length);  // the size it needs, its final NUL included
    }
}

UINT g_saved_output_code_page = 0;

void restore_console_output_code_page()
{
    ::SetConsoleOutputCP(g_saved_output_code_page);
}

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
    const DWORD error = ::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                          nullptr, nullptr, &descriptor);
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

// --- Finding and running the cruncher ------------------------------------

bool ends_with_ignoring_case(const std::wstring& text, const wchar_t* ending)
{
    const std::size_t length = std::wcslen(ending);
    return text.size() >= length && ::_wcsicmp(text.c_str() + text.size() - length, ending) == 0;
}

// The parts of a list such as PATH or PATHEXT, without empty ones and
// without the double quotes that may enclose a folder holding ";".
std::vector<std::wstring> split_list(const std::wstring& list)
{
    std::vector<std::wstring> parts;
    std::wstring part;
    bool quoted = false;
    for (wchar_t c : list + L";") {
        if (c == L'"') {
            quoted = !quoted;
        } else if (c == L';' && !quoted) {
            if (!part.empty()) {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part += c;
        }
    }
    return parts;
}

std::wstring current_directory()
{
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring directory(size, L'\0');
    const DWORD length = size == 0 ? 0 : ::GetCurrentDirectoryW(size, directory.data());
    directory.resize(length < size ? length : 0);
    return directory;
}

bool is_file(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Finds the program as cmd.exe finds a command (see the top of this file).
// Nothing, and the error kept, when there is none or it is a batch file.
std::optional<std::wstring> find_program(const std::string& name)
{
    const std::wstring wide_name = to_wide(name);
    const std::size_t last_separator = wide_name.find_last_of(L"\\/:");
    const bool has_folder = last_separator != std::wstring::npos;
    const bool has_extension =
        wide_name.find(L'.', has_folder ? last_separator + 1 : 0) != std::wstring::npos;

    std::vector<std::wstring> folders;
    if (has_folder) {
        folders.push_back(std::wstring());
    } else {
        if (::NeedCurrentDirectoryForExePathW(wide_name.c_str())) {
            folders.push_back(current_directory());
        }
        for (const std::wstring& folder : split_list(wide_environment_variable(L"PATH").value_or(L""))) {
            folders.push_back(folder);
        }
    }
    std::vector<std::wstring> extensions;
    if (has_extension) {
        extensions.push_back(std::wstring());
    }
    const std::optional<std::wstring> path_extensions = wide_environment_variable(L"PATHEXT");
    for (const std::wstring& extension : split_list(path_extensions.value_or(L".COM;.EXE;.BAT;.CMD"))) {
        extensions.push_back(extension);
    }

    for (const std::wstring& folder : folders) {
        std::wstring base = folder;
        if (!base.empty() && base.back() != L'\\' && base.back() != L'/') {
            base += L'\\';
        }
        base += wide_name;
        for (const std::wstring& extension : extensions) {
            const std::wstring candidate = base + extension;
            if (!is_file(candidate)) {
                continue;
            }
            if (ends_with_ignoring_case(candidate, L".bat") || ends_with_ignoring_case(candidate, L".cmd")) {
                fail_with(kBatchFileError, to_utf8(candidate));
                return std::nullopt;
            }
            return candidate;
        }
    }
    fail_with(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
}

// What ended the wait for the cruncher from outside: 0, or the number of
// the POSIX signal that stands for the console event.
std::atomic<int> g_interrupting_signal{0};
HANDLE g_interrupt_event = nullptr;

BOOL WINAPI note_console_event(DWORD event)
{
    int signal_number = 0;
    switch (event) {
    case CTRL_C_EVENT:
        signal_number = 2;  // SIGINT
        break;
    case CTRL_BREAK_EVENT:
        signal_number = 15;  // SIGTERM
        break;
    case CTRL_CLOSE_EVENT:
        signal_number = 1;  // SIGHUP
        break;
    default:
        return FALSE;
    }
    int none = 0;
    g_interrupting_signal.compare_exchange_strong(none, signal_number);
    ::SetEvent(g_interrupt_event);
    if (event == CTRL_CLOSE_EVENT) {
        // Windows ends the process as soon as this returns: let the main
        // thread end the cruncher and exit first.
        ::Sleep(INFINITE);
    }
    return TRUE;
}

// Catches the console events while it lives.
class ConsoleWatch {
public:
    ConsoleWatch()
    {
        g_interrupting_signal = 0;
        if (g_interrupt_event == nullptr) {
            g_interrupt_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        }
        ::ResetEvent(g_interrupt_event);
        ::SetConsoleCtrlHandler(note_console_event, TRUE);
    }
    ~ConsoleWatch() { ::SetConsoleCtrlHandler(note_console_event, FALSE); }
    ConsoleWatch(const ConsoleWatch&) = delete;
    ConsoleWatch& operator=(const ConsoleWatch&) = delete;
};

// A job that ends every process in it when its last handle is closed,
// tailpack's own ending included. Null when the system refuses one.
HANDLE make_kill_on_close_job()
{
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) {
        return nullptr;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        ::CloseHandle(job);
        return nullptr;
    }
    return job;
}

// Inheritable copies of tailpack's standard handles for the cruncher.
class InheritedStreams {
public:
    InheritedStreams()
    {
        const DWORD kinds[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
        for (int i = 0; i < 3; ++i) {
            const HANDLE own = ::GetStdHandle(kinds[i]);
            if (own == nullptr || own == INVALID_HANDLE_VALUE ||
                !::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &handles_[i], 0, TRUE,
                                   DUPLICATE_SAME_ACCESS)) {
                handles_[i] = nullptr;
            }
        }
    }
    ~InheritedStreams()
    {
        for (HANDLE handle : handles_) {
            if (handle != nullptr) {
                ::CloseHandle(handle);
            }
        }
    }
    InheritedStreams(const InheritedStreams&) = delete;
    InheritedStreams& operator=(const InheritedStreams&) = delete;

    void fill(STARTUPINFOW& startup) const
    {
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdInput = handles_[0];
        startup.hStdOutput = handles_[1];
        startup.hStdError = handles_[2];
    }

private:
    HANDLE handles_[3] = {nullptr, nullptr, nullptr};
};

// Exit codes from here on are NTSTATUS error codes: the program crashed
// (0xC0000005 is an access violation) or was ended by the console.
constexpr DWORD kFirstErrorStatus = 0xC0000000;
constexpr DWORD kControlCExit = 0xC000013A;  // STATUS_CONTROL_C_EXIT

}  // namespace

void prepare_process()
{
    // Binary streams: "\n" stays "\n", so the output is byte for byte the
    // same as on Linux. Unbuffered: the C runtime has no line buffering, and
    // progress lines and error lines must reach one log file or pipe in the
    // order written.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    // The messages are UTF-8; a console shows them right only when told so.
    // The console keeps its code page after tailpack, so it gets its old
    // one back at the end.
    const UINT code_page = ::GetConsoleOutputCP();
    if (code_page != 0 && code_page != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        g_saved_output_code_page = code_page;
        std::atexit(restore_console_output_code_page);
    }
}

std::vector<std::string> command_line(int argc, char** argv)
{
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
        result.push_back(to_utf8(words[i], std::wcslen(words[i])));
    }
    ::LocalFree(words);
    return result;
}

std::optional<std::string> environment_variable(const char* name)
{
    const std::optional<std::wstring> value = wide_environment_variable(to_wide(name).c_str());
    if (!value) {
        return std::nullopt;
    }
    return to_utf8(*value);
}

unsigned long process_id()
{
    return ::GetCurrentProcessId();
}

std::string last_error_text()
{
    if (g_last_error == kBatchFileError) {
        return g_error_insert + " is a batch file, which only cmd.exe runs; tailpack starts programs (.exe, .com) directly";
    }
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        g_last_error, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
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
    // A folder that cannot be reached hides whatever it holds from every
    // use too.
    if (::GetFileAttributesW(to_wide(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
        return RemoveResult::NotThere;
    }
    return RemoveResult::Failed;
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
    const HANDLE handle = ::CreateFileW(to_wide(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fail();
        return OpenResult::Failed;
    }
    OpenResult result = OpenResult::Opened;
    BY_HANDLE_FILE_INFORMATION information {};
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
    file = from_handle(handle);
    return OpenResult::Opened;
}

bool identify_file(File file, FileIdentity& identity)
{
    BY_HANDLE_FILE_INFORMATION information {};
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

bool read_exactly(File file, std::uint8_t* data, std::size_t length)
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
    SECURITY_ATTRIBUTES security {};
    security.nLength = sizeof security;
    const OwnerOnlyAccess owner_only;
    if (access == NewFileAccess::Private) {
        if (owner_only.get() == nullptr) {
            return false;
        }
        security.lpSecurityDescriptor = owner_only.get();
    }
    const HANDLE handle =
        ::CreateFileW(to_wide(path).c_str(), GENERIC_WRITE | GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      access == NewFileAccess::Private ? &security : nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                      nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return fail();
    }
    file = from_handle(handle);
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

bool write_all(File file, const std::uint8_t* data, std::size_t length)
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

bool flush_to_disk(File file)
{
    return ::FlushFileBuffers(handle_of(file)) || fail();
}

bool close_file(File file, bool ok)
{
    const bool closed = ::CloseHandle(handle_of(file)) != 0;
    if (!ok) {
        return false;  // the work's error stands
    }
    return closed || fail();
}

bool replace_file(const std::string& from, const std::string& to)
{
    return ::MoveFileExW(to_wide(from).c_str(), to_wide(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
           fail();
}

LockResult try_lock(const std::string& path, File& lock)
{
    // Any run may share the folder, so the file is shared for everything;
    // one that this user may only read is enough for the lock.
    const std::wstring wide_path = to_wide(path);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE handle = ::CreateFileW(wide_path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                                  flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
        handle = ::CreateFileW(wide_path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, flags, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        fail();
        return g_last_error == ERROR_PATH_NOT_FOUND || g_last_error == ERROR_FILE_NOT_FOUND ||
                       g_last_error == ERROR_INVALID_NAME
                   ? LockResult::NoLockFile
                   : LockResult::CannotLock;
    }
    BY_HANDLE_FILE_INFORMATION information {};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        fail_with(ERROR_INVALID_PARAMETER);  // a device or link under the lock file's name
        ::CloseHandle(handle);
        return LockResult::CannotLock;
    }
    lock = from_handle(handle);
    OVERLAPPED at_start {};
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at_start)) {
        return LockResult::Locked;
    }
    if (::GetLastError() == ERROR_LOCK_VIOLATION) {
        return LockResult::Busy;
    }
    fail();
    ::CloseHandle(handle);
    return LockResult::CannotLock;
}

bool wait_for_lock(File lock)
{
    OVERLAPPED at_start {};
    return ::LockFileEx(handle_of(lock), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at_start) || fail();
}

void release_lock(File lock)
{
    OVERLAPPED at_start {};
    ::UnlockFileEx(handle_of(lock), 0, 1, 0, &at_start);
    ::CloseHandle(handle_of(lock));
}

ProgramResult run_program(const std::vector<std::string>& arguments, const File*)
{
    ProgramResult result;
    result.kind = ProgramResult::Kind::NotStarted;
    if (arguments.empty()) {
        fail_with(ERROR_INVALID_PARAMETER);
        return result;
    }
    const std::optional<std::wstring> program = find_program(arguments[0]);
    if (!program) {
        return result;
    }
    std::wstring wide_line = to_wide(join_quoted(arguments, quote_for_windows_runtime));

    const ConsoleWatch watch;
    const InheritedStreams streams;
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    streams.fill(startup);
    PROCESS_INFORMATION process {};
    if (!::CreateProcessW(program->c_str(), wide_line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                          nullptr, &startup, &process)) {
        fail_with(::GetLastError(), to_utf8(*program));
        return result;
    }
    // In the job before it runs a single instruction. Where Windows refuses
    // a job, the console events still end it.
    HANDLE job = make_kill_on_close_job();
    if (job != nullptr && !::AssignProcessToJobObject(job, process.hProcess)) {
        ::CloseHandle(job);
        job = nullptr;
    }
    ::ResumeThread(process.hThread);
    ::CloseHandle(process.hThread);

    const HANDLE waited[2] = {process.hProcess, g_interrupt_event};
    if (::WaitForMultipleObjects(2, waited, FALSE, INFINITE) != WAIT_OBJECT_0) {
        // The cruncher has nothing to clean up: end it at once.
        ::TerminateProcess(process.hProcess, kControlCExit);
        ::WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD exit_code = 0;
    ::GetExitCodeProcess(process.hProcess, &exit_code);
    if (exit_code == kControlCExit) {
        // The console sent the event to the cruncher too, and it may have
        // ended before tailpack's own handler ran.
        ::WaitForSingleObject(g_interrupt_event, 1000);
    }
    ::CloseHandle(process.hProcess);
    if (job != nullptr) {
        ::CloseHandle(job);
    }

    if (g_interrupting_signal != 0) {
        result.kind = ProgramResult::Kind::Interrupted;
        result.code = static_cast<unsigned long>(g_interrupting_signal.load());
    } else if (exit_code >= kFirstErrorStatus) {
        char description[32];
        std::snprintf(description, sizeof description, "exception 0x%08lX", static_cast<unsigned long>(exit_code));
        result.kind = ProgramResult::Kind::Killed;
        result.code = exit_code;
        result.description = description;
    } else {
        result.kind = ProgramResult::Kind::Exited;
        result.code = exit_code;
    }
    return result;
}

std::string command_line_for_display(const std::vector<std::string>& arguments)
{
    return join_quoted(arguments, quote_for_cmd);
}

namespace {

std::atomic<int> g_held_interrupt{0};

BOOL WINAPI hold_console_event(DWORD event)
{
    int signal_number = 0;
    switch (event) {
    case CTRL_C_EVENT:
        signal_number = 2;  // SIGINT
        break;
    case CTRL_BREAK_EVENT:
        signal_number = 15;  // SIGTERM
        break;
    case CTRL_CLOSE_EVENT:
        signal_number = 1;  // SIGHUP
        break;
    default:
        return FALSE;
    }
    int none = 0;
    g_held_interrupt.compare_exchange_strong(none, signal_number);
    if (event == CTRL_CLOSE_EVENT) {
        // Windows ends the process as soon as this returns: let the main
        // thread remove its file and exit first.
        ::Sleep(INFINITE);
    }
    return TRUE;
}

}  // namespace

void hold_interrupts()
{
    g_held_interrupt = 0;
    ::SetConsoleCtrlHandler(hold_console_event, TRUE);
}

int held_interrupt()
{
    return g_held_interrupt.load();
}

}  // namespace platform
