// The fake system of fake_platform.h: platform.h's functions on a disk in
// memory. Each function is the POSIX side's in miniature, with the same
// results and errors for the cases a test can set up here; what the fake
// cannot set up (links other than the one hold_name_unreadable makes,
// owners, permission bits, other processes) it does not pretend to. A new
// function of platform.h gets one function here too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/platform.h"
#include "seam/fake_platform.h"

namespace fake {

namespace {

struct Node {
    bool folder = false;
    bool self_link = false;  // what hold_name_unreadable leaves
    Bytes bytes;             // as the program sees them
    Bytes on_disk;           // as a power loss leaves them
    std::uint64_t index = 0;
    std::uint32_t mode = 0;
};

struct OpenFile {
    std::shared_ptr<Node> node;
    std::size_t position = 0;
};

struct Moment {
    Call call;
    bool after;
    int signal_number;
};

struct State {
    std::map<std::string, std::shared_ptr<Node>> entries;
    std::map<std::intptr_t, OpenFile> open_files;
    std::intptr_t next_handle = 3;
    std::uint64_t next_index = 1;
    std::map<Call, Error> failures;
    std::optional<Moment> interrupt;
    bool interrupt_arrived = false;
    bool holding_interrupts = false;
    int held_signal = 0;
    Error last_error = Error::NoSuchFile;
    unsigned long process_id = 42;
    System system = System::Posix;
    bool disk_full = false;
    std::map<std::string, std::optional<std::string>> unspellable;  // folder: its short name
};

State g_state;

// The folder that holds `path`, without its separator: "" for the current
// folder, which is always there.
std::string parent_of(const std::string& path)
{
    const std::string folder = platform::folder_of(path);
    return folder.empty() ? folder : folder.substr(0, folder.size() - 1);
}

bool folder_exists(const std::string& path)
{
    if (path.empty()) {
        return true;
    }
    const auto found = g_state.entries.find(path);
    return found != g_state.entries.end() && found->second->folder;
}

std::shared_ptr<Node> entry(const std::string& path)
{
    const auto found = g_state.entries.find(path);
    return found == g_state.entries.end() ? nullptr : found->second;
}

std::shared_ptr<Node> new_node()
{
    auto node = std::make_shared<Node>();
    node->index = g_state.next_index++;
    return node;
}

bool fail_with(Error error)
{
    g_state.last_error = error;
    return false;
}

void arrive(Call call, bool after)
{
    if (!g_state.interrupt || g_state.interrupt_arrived || g_state.interrupt->call != call ||
        g_state.interrupt->after != after) {
        return;
    }
    g_state.interrupt_arrived = true;
    if (!g_state.holding_interrupts) {
        ADD_FAILURE() << "an interruption arrived before hold_interrupts: it would have ended tailpack there";
        return;
    }
    if (g_state.held_signal == 0) {
        g_state.held_signal = g_state.interrupt->signal_number;
    }
}

// The start of a call: an interruption due now arrives, and a failure set
// for the call makes it fail before it does anything.
bool begin(Call call)
{
    arrive(call, false);
    const auto failure = g_state.failures.find(call);
    return failure == g_state.failures.end() || fail_with(failure->second);
}

// The end of a call, passing its result through.
template <typename Result>
Result end(Call call, Result result)
{
    arrive(call, true);
    return result;
}

// The open file behind `file`; a call on one that is not open is a fault of
// the code under test.
OpenFile* open_file(const platform::File& file)
{
    const auto found = g_state.open_files.find(file.handle());
    if (found == g_state.open_files.end()) {
        ADD_FAILURE() << "a call on a file that is not open";
        fail_with(Error::BadFile);
        return nullptr;
    }
    return &found->second;
}

bool node_is_open(const std::shared_ptr<Node>& node)
{
    for (const auto& [handle, open] : g_state.open_files) {
        if (open.node == node) {
            return true;
        }
    }
    return false;
}

// Windows removes no file that is open (DeleteFile's sharing violation,
// which its C runtime calls EACCES); POSIX removes the name.
bool refuses_removal(const std::shared_ptr<Node>& node)
{
    return g_state.system == System::Windows && node_is_open(node);
}

platform::File open_handle(const std::shared_ptr<Node>& node)
{
    const std::intptr_t handle = g_state.next_handle++;
    g_state.open_files[handle] = OpenFile{node, 0};
    return platform::File(handle);
}

}  // namespace

const char* error_text(Error error)
{
    switch (error) {
    case Error::NoSuchFile: return "No such file or directory";
    case Error::FileExists: return "File exists";
    case Error::PermissionDenied: return "Permission denied";
    case Error::IsADirectory: return "Is a directory";
    case Error::NoSpace: return "No space left on device";
    case Error::InputOutput: return "Input/output error";
    case Error::TooManyLinks: return "Too many levels of symbolic links";
    case Error::BadFile: return "Bad file descriptor";
    case Error::NoLocks: return "No locks available";
    }
    return "Unknown error";
}

void reset()
{
    g_state = State();
    const char* system = std::getenv("FAKE_SYSTEM");
    g_state.system = system != nullptr && std::string(system) == "windows" ? System::Windows : System::Posix;
}

System system()
{
    return g_state.system;
}

void set_system(System system)
{
    g_state.system = system;
}

bool is_open(const std::string& path)
{
    const auto node = entry(path);
    return node && node_is_open(node);
}

void add_folder(const std::string& path)
{
    auto node = new_node();
    node->folder = true;
    g_state.entries[path] = node;
}

void add_file(const std::string& path, const Bytes& bytes)
{
    auto node = new_node();
    node->bytes = bytes;
    node->on_disk = bytes;
    node->mode = 0644;
    g_state.entries[path] = node;
}

std::optional<Bytes> file_bytes(const std::string& path)
{
    const auto node = entry(path);
    if (!node || node->folder || node->self_link) {
        return std::nullopt;
    }
    return node->bytes;
}

std::vector<std::string> names()
{
    std::vector<std::string> all;
    for (const auto& [path, node] : g_state.entries) {
        all.push_back(path);
    }
    return all;
}

void lose_power()
{
    for (auto& [path, node] : g_state.entries) {
        node->bytes = node->on_disk;
    }
    g_state.open_files.clear();
}

void fail(Call call, Error error)
{
    g_state.failures[call] = error;
}

void interrupt_before(Call call, int signal_number)
{
    g_state.interrupt = Moment{call, false, signal_number};
}

void interrupt_after(Call call, int signal_number)
{
    g_state.interrupt = Moment{call, true, signal_number};
}

bool interrupt_arrived()
{
    return g_state.interrupt_arrived;
}

void set_process_id(unsigned long id)
{
    g_state.process_id = id;
}

void fill_disk()
{
    g_state.disk_full = true;
}

void set_unspellable(const std::string& path, const std::optional<std::string>& short_name)
{
    g_state.unspellable[path] = short_name;
}

}  // namespace fake

namespace platform {

using fake::Bytes;
using fake::Call;
using fake::Error;
using fake::g_state;

void close_handle(std::intptr_t handle)
{
    g_state.open_files.erase(handle);
}

// --- The process ----------------------------------------------------------

void prepare_process()
{
}

std::vector<std::string> command_line(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

std::optional<std::string> environment_variable(const char*)
{
    return std::nullopt;  // an empty environment
}

unsigned long process_id()
{
    return g_state.process_id;
}

std::string last_error_text()
{
    return fake::error_text(g_state.last_error);
}

// --- Files -----------------------------------------------------------------

RemoveResult remove_file(const std::string& path)
{
    if (!fake::begin(Call::RemoveFile)) {
        return fake::end(Call::RemoveFile, RemoveResult::Failed);
    }
    const auto node = fake::entry(path);
    if (!node) {
        return fake::end(Call::RemoveFile, RemoveResult::NotThere);
    }
    if (node->folder) {
        fake::fail_with(Error::IsADirectory);
        return fake::end(Call::RemoveFile, RemoveResult::Failed);
    }
    if (fake::refuses_removal(node)) {
        fake::fail_with(Error::PermissionDenied);
        return fake::end(Call::RemoveFile, RemoveResult::Failed);
    }
    g_state.entries.erase(path);
    return fake::end(Call::RemoveFile, RemoveResult::Removed);
}

// The fake has no owners.
bool owned_by_another_user(const std::string&)
{
    return false;
}

bool is_searchable_folder(const std::string& path)
{
    return fake::folder_exists(path);
}

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Every folder that is there takes files: the fake has no permission bits.
bool can_create_files_in(const std::string& folder)
{
    const std::string path = folder.empty() ? folder : folder.substr(0, folder.size() - 1);
    return fake::folder_exists(path) || fake::fail_with(Error::NoSuchFile);
}

// The fake has no owners.
FolderControl who_controls_folder(const std::string& path)
{
    FolderControl control;
    if (!fake::folder_exists(path)) {
        control.kind = FolderControl::Kind::NotThere;
    }
    return control;
}

NameForAnsiProgram name_for_ansi_program(const std::string& path)
{
    NameForAnsiProgram name;
    const auto found = g_state.unspellable.find(path);
    if (found != g_state.unspellable.end()) {
        name.kind = found->second ? NameForAnsiProgram::Kind::ShortName : NameForAnsiProgram::Kind::Unspellable;
        name.name = found->second.value_or("");
    }
    return name;
}

bool is_valid_file_name(const std::string&)
{
    return true;
}

bool is_full_for_user(const std::string&)
{
    return g_state.disk_full;
}

void remove_unfinished_file(const std::string& path)
{
    const auto node = fake::entry(path);
    if (node && !node->folder && !fake::refuses_removal(node)) {
        g_state.entries.erase(path);
    }
}

OpenResult open_for_reading(const std::string& path, ReadRule, File& file, std::uint64_t& size)
{
    if (!fake::begin(Call::OpenForReading)) {
        return fake::end(Call::OpenForReading, OpenResult::Failed);
    }
    const auto node = fake::entry(path);
    if (!node || node->self_link || node->folder) {
        // A link to itself fails through or without following alike.
        fake::fail_with(!node ? Error::NoSuchFile : node->folder ? Error::IsADirectory : Error::TooManyLinks);
        return fake::end(Call::OpenForReading, OpenResult::Failed);
    }
    size = node->bytes.size();
    file = fake::open_handle(node);
    return fake::end(Call::OpenForReading, OpenResult::Opened);
}

bool identify_file(const File& file, FileIdentity& identity)
{
    const fake::OpenFile* open = fake::open_file(file);
    if (!open || !fake::begin(Call::IdentifyFile)) {
        return fake::end(Call::IdentifyFile, false);
    }
    identity.volume = 1;
    identity.index = open->node->index;
    identity.owned_by_user = true;
    identity.mode = open->node->mode;
    return fake::end(Call::IdentifyFile, true);
}

bool read_exactly(const File& file, std::uint8_t* data, std::size_t length)
{
    fake::OpenFile* open = fake::open_file(file);
    if (!open || !fake::begin(Call::ReadExactly)) {
        return fake::end(Call::ReadExactly, false);
    }
    const Bytes& bytes = open->node->bytes;
    if (bytes.size() - std::min(open->position, bytes.size()) < length) {
        return fake::end(Call::ReadExactly, fake::fail_with(Error::InputOutput));
    }
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(open->position), length, data);
    open->position += length;
    return fake::end(Call::ReadExactly, true);
}

bool create_new_file(const std::string& path, NewFileAccess access, File& file)
{
    if (!fake::begin(Call::CreateNewFile)) {
        return fake::end(Call::CreateNewFile, false);
    }
    if (!fake::folder_exists(fake::parent_of(path))) {
        return fake::end(Call::CreateNewFile, fake::fail_with(Error::NoSuchFile));
    }
    if (fake::entry(path)) {
        return fake::end(Call::CreateNewFile, fake::fail_with(Error::FileExists));
    }
    auto node = fake::new_node();
    node->mode = access == NewFileAccess::Private ? 0600 : 0644;  // 0644: a umask of 022
    g_state.entries[path] = node;
    file = fake::open_handle(node);
    return fake::end(Call::CreateNewFile, true);
}

bool hold_name_unreadable(const std::string& path)
{
    if (!fake::begin(Call::HoldNameUnreadable)) {
        return fake::end(Call::HoldNameUnreadable, false);
    }
    if (!fake::folder_exists(fake::parent_of(path))) {
        return fake::end(Call::HoldNameUnreadable, fake::fail_with(Error::NoSuchFile));
    }
    if (fake::entry(path)) {
        return fake::end(Call::HoldNameUnreadable, fake::fail_with(Error::FileExists));
    }
    auto node = fake::new_node();
    node->self_link = true;
    g_state.entries[path] = node;
    return fake::end(Call::HoldNameUnreadable, true);
}

bool last_error_was_file_exists()
{
    return g_state.last_error == Error::FileExists;
}

bool write_all(const File& file, const std::uint8_t* data, std::size_t length)
{
    fake::OpenFile* open = fake::open_file(file);
    if (!open || !fake::begin(Call::WriteAll)) {
        return fake::end(Call::WriteAll, false);
    }
    Bytes& bytes = open->node->bytes;
    bytes.resize(std::max(bytes.size(), open->position + length));
    std::copy_n(data, length, bytes.begin() + static_cast<std::ptrdiff_t>(open->position));
    open->position += length;
    return fake::end(Call::WriteAll, true);
}

bool flush_to_disk(const File& file)
{
    fake::OpenFile* open = fake::open_file(file);
    if (!open || !fake::begin(Call::FlushToDisk)) {
        return fake::end(Call::FlushToDisk, false);
    }
    open->node->on_disk = open->node->bytes;
    return fake::end(Call::FlushToDisk, true);
}

bool close_file(File& file)
{
    const bool closed = fake::begin(Call::CloseFile);
    g_state.open_files.erase(file.release());  // as on POSIX, a close that fails still closes
    return fake::end(Call::CloseFile, closed);
}

bool replace_file(const std::string& from, const std::string& to)
{
    if (!fake::begin(Call::ReplaceFile)) {
        return fake::end(Call::ReplaceFile, false);
    }
    const auto node = fake::entry(from);
    if (!node) {
        return fake::end(Call::ReplaceFile, fake::fail_with(Error::NoSuchFile));
    }
    const auto old = fake::entry(to);
    if (old && old->folder) {
        return fake::end(Call::ReplaceFile, fake::fail_with(Error::IsADirectory));
    }
    g_state.entries.erase(from);
    g_state.entries[to] = node;
    return fake::end(Call::ReplaceFile, true);
}

// --- The lock on the temporary directory --------------------------------

// One process: the lock is always free.
LockResult try_lock(const std::string& path, File& lock)
{
    if (!fake::begin(Call::TryLock)) {
        return fake::end(Call::TryLock,
                         g_state.last_error == Error::NoLocks ? LockResult::NoLocks : LockResult::Unusable);
    }
    if (!fake::folder_exists(fake::parent_of(path))) {
        fake::fail_with(Error::NoSuchFile);
        return fake::end(Call::TryLock, LockResult::NoLockFile);
    }
    auto node = fake::entry(path);
    if (!node) {
        node = fake::new_node();
        node->mode = 0644;
        g_state.entries[path] = node;
    }
    lock = fake::open_handle(node);
    return fake::end(Call::TryLock, LockResult::Locked);
}

LockResult wait_for_lock(const File&)
{
    return LockResult::Locked;
}

void release_lock(File& lock)
{
    lock.reset();
}

// --- Running the cruncher ------------------------------------------------

// No program can be found on the fake system.
ProgramResult run_program(const std::vector<std::string>&, const File*)
{
    if (fake::begin(Call::RunProgram)) {
        fake::fail_with(Error::NoSuchFile);
    }
    return fake::end(Call::RunProgram, ProgramResult{});
}

// --- Interruptions while a file is written ---------------------------------

void hold_interrupts()
{
    g_state.holding_interrupts = true;
}

int held_interrupt()
{
    fake::arrive(Call::HeldInterrupt, false);
    return fake::end(Call::HeldInterrupt, g_state.held_signal);
}

std::string command_line_for_display(const std::vector<std::string>& arguments)
{
    return join_quoted(arguments, quote_for_posix_shell);
}

}  // namespace platform
