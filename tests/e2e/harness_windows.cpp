// The harness on Windows: CreateProcessW with an environment block of its
// own and pipes read by one thread each, and the texts of FormatMessageW.
//
// Under Wine the harness is a Windows program itself, so what it passes in
// the environment block (TEMP included) is what tailpack sees.
#include "harness_windows.h"
#include "harness.h"

#include <windows.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace fs = std::filesystem;

const char* const kTextLineEnd = "\r\n";
const char* const kPathListSeparator = ";";

bool on_windows()
{
    return true;
}

std::string expected_crash()
{
    return "exception 0xC0000005";
}

std::optional<unsigned> plain_file_permissions()
{
    return std::nullopt;
}

bool running_as_root()
{
    return false;
}

bool owned_by_another_user(const fs::path&)
{
    return false;
}

bool send_signal(long, int)
{
    return false;
}

namespace {

std::wstring wide(const std::string& text)
{
    if (text.empty()) {
        return std::wstring();
    }
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
    return result;
}

std::string narrow(const std::wstring& text)
{
    if (text.empty()) {
        return std::string();
    }
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length, nullptr,
                          nullptr);
    return result;
}

// A word as CommandLineToArgvW and the C runtime split it back: quoted when
// it holds white space or a quote, backslashes doubled before a quote.
std::wstring quoted(const std::wstring& word)
{
    if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) {
        return word;
    }
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        result.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    result.append(2 * backslashes, L'\\');
    return result + L"\"";
}

std::wstring folder_of_system(UINT(WINAPI* where)(LPWSTR, UINT))
{
    wchar_t buffer[MAX_PATH + 1];
    const UINT length = where(buffer, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) {
        throw std::runtime_error("no system folder");
    }
    return std::wstring(buffer, length);
}

// The variables that Windows programs expect, from the harness's own
// environment.
const wchar_t* const kKeptVariables[] = {L"SystemRoot", L"windir", L"SystemDrive", L"PATHEXT", L"ComSpec"};

// Windows names its variables without regard to case, and keeps its
// environment blocks sorted that way.
struct CaseBlindLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const { return ::_wcsicmp(a.c_str(), b.c_str()) < 0; }
};

std::wstring environment_block(const Environment& environment)
{
    std::map<std::wstring, std::wstring, CaseBlindLess> variables;
    for (const wchar_t* name : kKeptVariables) {
        wchar_t value[4096];
        const DWORD length = ::GetEnvironmentVariableW(name, value, 4096);
        if (length > 0 && length < 4096) {
            variables[name] = std::wstring(value, length);
        }
    }
    std::wstring path = wide(environment.path_prefix);
    if (environment.standin_on_path) {
        path += fs::path(STANDIN_DIR).make_preferred().wstring() + L";";
    }
    variables[L"PATH"] =
        path + folder_of_system(::GetSystemDirectoryW) + L";" + folder_of_system(::GetWindowsDirectoryW);
    if (environment.temp) {
        variables[L"TEMP"] = wide(*environment.temp);
    }
    for (const auto& [name, value] : environment.extra) {
        variables[wide(name)] = wide(value);
    }
    std::wstring block;
    for (const auto& [name, value] : variables) {
        block += name + L"=" + value;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    ~OwnedHandle() { reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    HANDLE get() const { return handle_; }
    HANDLE* out() { return &handle_; }
    void reset()
    {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

// A pipe whose writing end the child inherits.
void make_pipe(OwnedHandle& read_end, OwnedHandle& write_end)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!::CreatePipe(read_end.out(), write_end.out(), &inheritable, 0) ||
        !::SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0)) {
        throw std::runtime_error("CreatePipe failed");
    }
}

void read_to_end(HANDLE pipe, std::string& sink)
{
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        sink.append(buffer, got);
    }
}

}  // namespace

std::string system_text(unsigned long error)
{
    wchar_t* buffer = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) {
        throw std::runtime_error("no text for error " + std::to_string(error));
    }
    std::string text = narrow(std::wstring(buffer, length));
    ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

std::string expected_error(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::NoSuchFile: return system_text(ERROR_FILE_NOT_FOUND);
    case ErrorKind::NoSuchFolder: return system_text(ERROR_PATH_NOT_FOUND);
    case ErrorKind::IsAFolder: return system_text(ERROR_ACCESS_DENIED);
    }
    return "";
}

bool make_fifo(const fs::path&)
{
    return false;
}

Scratch::Scratch()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / ("tailpack-test-" + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            dir_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no scratch directory");
}

std::mutex g_starting;

Outcome run_tailpack(const std::vector<std::string>& arguments, const Environment& environment, const fs::path& cwd)
{
    if (environment.file_size_limit) {
        throw std::runtime_error("Windows has no limit on the size of the files a process writes");
    }
    if (environment.umask) {
        throw std::runtime_error("Windows has no umask");
    }
    const std::wstring program =
        fs::path(environment.program ? *environment.program : fs::path(TAILPACK_BINARY)).make_preferred().wstring();
    std::wstring line = quoted(program);
    for (const std::string& argument : arguments) {
        line += L" " + quoted(wide(argument));
    }
    std::wstring block = environment_block(environment);

    // Runs started at once from several threads must not inherit each
    // other's pipes, which would hold them open: one at a time from making
    // the pipes until only the child holds their writing ends.
    std::unique_lock<std::mutex> starting(g_starting);
    OwnedHandle out_read;
    OwnedHandle out_write;
    OwnedHandle err_read;
    OwnedHandle err_write;
    make_pipe(out_read, out_write);
    make_pipe(err_read, err_write);
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    OwnedHandle input(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                    OPEN_EXISTING, 0, nullptr));
    if (input.get() == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open NUL");
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = out_write.get();
    startup.hStdError = environment.one_stream ? out_write.get() : err_write.get();
    PROCESS_INFORMATION process{};
    // Wine on a loaded machine now and then fails to start a program with
    // ERROR_INTERNAL_ERROR, before the program runs at all: that alone is
    // tried again, and said so. Any other failure is the test's.
    constexpr int kStartTries = 3;
    for (int attempt = 1;; ++attempt) {
        if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                             block.data(), cwd.wstring().c_str(), &startup, &process)) {
            break;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == kStartTries) {
            throw std::runtime_error("CreateProcessW failed: " + system_text(error));
        }
        std::fprintf(stderr, "Wine retry: CreateProcessW could not start %s (%s); try %d of %d\n",
                     narrow(program).c_str(), system_text(error).c_str(), attempt + 1, kStartTries);
        ::Sleep(static_cast<DWORD>(100 * attempt));
    }
    OwnedHandle process_handle(process.hProcess);
    OwnedHandle thread_handle(process.hThread);
    // Only the child holds the writing ends now: the pipes end with it (and
    // with the cruncher it starts).
    out_write.reset();
    err_write.reset();
    input.reset();
    starting.unlock();
    if (environment.on_start) {
        environment.on_start(static_cast<long>(process.dwProcessId));
    }

    Outcome outcome;
    std::thread err_reader(read_to_end, err_read.get(), std::ref(outcome.err));
    read_to_end(out_read.get(), outcome.out);
    err_reader.join();
    ::WaitForSingleObject(process_handle.get(), INFINITE);
    DWORD exit_code = 0;
    ::GetExitCodeProcess(process_handle.get(), &exit_code);
    outcome.status = static_cast<int>(exit_code);
    return outcome;
}

}  // namespace e2e
