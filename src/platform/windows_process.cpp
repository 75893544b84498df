// Processes on Windows: tailpack's own set-up, its command line and
// environment in their wide forms, finding the cruncher, starting it and
// waiting for it, and console events.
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
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/platform.h"
#include "platform/windows_internal.h"

namespace platform {

namespace {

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
    const bool has_extension = wide_name.find(L'.', has_folder ? last_separator + 1 : 0) != std::wstring::npos;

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

// The POSIX signal that stands for a console event: Ctrl+C is SIGINT,
// Ctrl+Break SIGTERM and a closed console SIGHUP; 0 for the others.
int signal_of_console_event(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT: return 2;
    case CTRL_BREAK_EVENT: return 15;
    case CTRL_CLOSE_EVENT: return 1;
    default: return 0;
    }
}

// The console event that came, as the number of the POSIX signal that
// stands for it (0: none), while the cruncher runs or a file is written;
// the first counts. An event that ends the wait for the cruncher is set too.
std::atomic<int> g_interrupting_signal{0};
HANDLE g_interrupt_event = nullptr;

BOOL WINAPI note_console_event(DWORD event)
{
    const int signal_number = signal_of_console_event(event);
    if (signal_number == 0) {
        return FALSE;
    }
    int none = 0;
    g_interrupting_signal.compare_exchange_strong(none, signal_number);
    if (g_interrupt_event != nullptr) {
        ::SetEvent(g_interrupt_event);
    }
    if (event == CTRL_CLOSE_EVENT) {
        // Windows ends the process as soon as this returns: let the main
        // thread end the cruncher or remove its file, and exit, first.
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
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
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
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    streams.fill(startup);
    PROCESS_INFORMATION process{};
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

void hold_interrupts()
{
    g_interrupting_signal = 0;
    ::SetConsoleCtrlHandler(note_console_event, TRUE);
}

int held_interrupt()
{
    return g_interrupting_signal.load();
}

}  // namespace platform
