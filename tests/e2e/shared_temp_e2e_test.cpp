// Runs as real builds have them: many at once in one TEMP (make -j), runs
// that are interrupted, and a /tmp shared with other users.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include "expected_texts.h"
#include "harness.h"
#include "platform/platform.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// An image that differs from run to run, RTS first so that it also runs.
Bytes image_of_run(std::size_t run, std::size_t size)
{
    Bytes image(size);
    for (std::size_t i = 0; i < size; ++i) {
        image[i] = static_cast<std::uint8_t>(run * 37 + i * 11 + i / 251);
    }
    return returning_at_0800(image);
}

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(SharedTemp, EightRunsAtOnceEachWriteTheirOwnProgram)
{
    Scratch scratch;
    const fs::path temp = scratch / "tmp";
    fs::create_directory(temp);
    constexpr std::size_t kRuns = 8;
    constexpr std::size_t kSize = 2000;
    std::vector<Outcome> outcomes(kRuns);
    std::vector<std::thread> runs;
    for (std::size_t run = 0; run < kRuns; ++run) {
        write_file(scratch / ("P" + std::to_string(run) + "#060800"), image_of_run(run, kSize));
    }
    for (std::size_t run = 0; run < kRuns; ++run) {
        runs.emplace_back([&, run] {
            Environment environment = temp_at(temp);
            environment.extra["STANDIN_DELAY_MS"] = "100";  // so that the runs overlap
            const std::string name = std::to_string(run);
            outcomes[run] = run_tailpack({"P" + name + "#060800", "p" + name}, environment, scratch.dir());
        });
    }
    for (std::thread& run : runs) {
        run.join();
    }
    int waited = 0;
    for (std::size_t run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        const Outcome& outcome = outcomes[run];
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(count_of(outcome.out, "Verified: unpacks 2000 bytes at 0800-0FCF and enters at 0800 ("), 1u)
            << outcome.out;
        const std::size_t waits = count_of(outcome.out, kWaiting);
        EXPECT_LE(waits, 1u);
        if (waits == 1) {
            EXPECT_EQ(outcome.out.find(kWaiting), 0u) << outcome.out;
            ++waited;
        }
        const std::optional<Bytes> program = read_file(scratch / ("P" + std::to_string(run) + "#fc0801"));
        ASSERT_TRUE(program);
        ASSERT_EQ(program->size(), standin::kStubLength + kSize);
        EXPECT_EQ(Bytes(program->begin(), program->begin() + 10), standin::kCallLine);
        EXPECT_EQ(Bytes(program->begin() + standin::kStubLength, program->end()), image_of_run(run, kSize));
    }
    EXPECT_GT(waited, 0);  // they did meet
}

TEST(SharedTemp, ARunWaitsForTheLockBeforeItTouchesTheTempFilesAndSaysSoOnce)
{
    Scratch scratch;
    const fs::path temp = scratch / "tmp";
    fs::create_directory(temp);
    write_file(scratch / "A#060800", returning_image(64));
    write_file(temp / "program.out", {1, 2, 3});  // stale, from an earlier run
    // Another run holds the lock.
    platform::File lock;
    ASSERT_EQ(platform::try_lock(in_temp(temp, "tailpack.lock"), lock), platform::LockResult::Locked);

    bool stale_kept_while_locked = false;
    std::thread releaser;
    Environment environment = temp_at(temp);
    // Long enough for the run to reach the lock before it is let go: under
    // Wine on a loaded machine a program can take a second and more to start.
    const auto held_for = on_windows() ? 3000ms : 500ms;
    environment.on_start = [&](long) {
        releaser = std::thread([&] {
            std::this_thread::sleep_for(held_for);
            stale_kept_while_locked = read_file(temp / "program.out") == Bytes{1, 2, 3};
            platform::release_lock(lock);
        });
    };
    const Outcome outcome = run_tailpack({"A#060800", "out"}, environment, scratch.dir());
    releaser.join();
    EXPECT_TRUE(stale_kept_while_locked);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    const std::string head = kWaiting + *environment.temp + "'.\nExecuting: ";
    EXPECT_EQ(outcome.out.substr(0, head.size()), head);
    EXPECT_EQ(count_of(outcome.out, kWaiting), 1u);
    EXPECT_TRUE(fs::exists(temp / "tailpack.lock"));  // left in place
}

TEST(SharedTemp, ALockFileThatCannotBeUsedEndsTheRunWhereTheInputFileWouldBeMade)
{
    enum class Planted { Folder, DanglingLink, LinkToAFile, Fifo };
    struct Case {
        const char* name;
        Planted planted;
        std::string why;
    };
    std::vector<Case> cases = {{"a folder", Planted::Folder, expected_error(ErrorKind::IsAFolder)}};
    if (!on_windows()) {  // symbolic links need a privilege there, and there are no FIFOs
        cases.push_back({"a dangling link", Planted::DanglingLink, "Too many levels of symbolic links"});
        cases.push_back({"a link to a file", Planted::LinkToAFile, "Too many levels of symbolic links"});
        cases.push_back({"a FIFO", Planted::Fifo, "not a regular file"});
    }
    const Bytes stale = {1, 2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchRun r;
        r.log_standin();
        const fs::path lock = r.temp / "tailpack.lock";
        switch (c.planted) {
        case Planted::Folder: fs::create_directory(lock); break;
        case Planted::DanglingLink: fs::create_symlink(r.scratch / "elsewhere", lock); break;
        case Planted::LinkToAFile:
            write_file(r.scratch / "elsewhere", {});
            fs::create_symlink(r.scratch / "elsewhere", lock);
            break;
        case Planted::Fifo: ASSERT_TRUE(make_fifo(lock)); break;
        }
        write_file(r.temp / "program.inp", stale);
        write_file(r.temp / "program.out", stale);
        const Outcome outcome = r.run();
        EXPECT_EQ(outcome.status, 4);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, could_not_lock(r.temp.string(), c.why));
        EXPECT_FALSE(r.cruncher_ran());
        // Without the lock they may be another run's: they stay.
        EXPECT_EQ(read_file(r.temp / "program.inp"), stale);
        EXPECT_EQ(read_file(r.temp / "program.out"), stale);
        EXPECT_FALSE(fs::exists(r.scratch / "OUT#fc0801"));
        // The statuses before it keep their order.
        EXPECT_EQ(r.run({"A", "out"}).status, 1);
        EXPECT_EQ(r.run({"A#0608G0", "out"}).status, 3);
        EXPECT_EQ(r.run({"MISSING#060800", "out"}).status, 2);
    }
}

TEST(SharedTemp, AnInterruptedRunEndsItsCruncherAndExitsWith128PlusTheSignal)
{
    if (on_windows()) {
        GTEST_SKIP() << "Windows has no signals to send; Wine cannot deliver a console's Ctrl+C to a "
                        "program without a console";
    }
    // SIGINT, SIGTERM and SIGHUP, numbered as on every POSIX system.
    const std::vector<std::pair<int, int>> cases = {{2, 130}, {15, 143}, {1, 129}};
    for (const auto& [signal_number, status] : cases) {
        SCOPED_TRACE(signal_number);
        Scratch scratch;
        write_file(scratch / "A#060800", returning_image(64));
        const fs::path log = scratch / "standin.log";
        Environment environment = temp_at(scratch.dir());
        environment.extra["STANDIN_DELAY_MS"] = "120000";  // blocks until it is killed
        environment.extra["STANDIN_LOG"] = log.string();
        std::thread interrupter;
        environment.on_start = [&, signal = signal_number](long pid) {
            interrupter = std::thread([&, pid, signal] {
                if (wait_for_file(log)) {  // the cruncher runs
                    send_signal(pid, signal);
                }
            });
        };
        const auto started = std::chrono::steady_clock::now();
        const Outcome outcome = run_tailpack({"A#060800", "out"}, environment, scratch.dir());
        interrupter.join();
        // Its streams reached their end, so no process holds them any more:
        // the cruncher, which shares them, is gone too.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
        EXPECT_EQ(outcome.status, status);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out.find("Got "), std::string::npos);
        EXPECT_EQ(read_file(scratch / "program.out"), Bytes{});  // as the cruncher left it
        EXPECT_FALSE(fs::exists(scratch / "OUT#fc0801"));
    }
}

TEST(SharedTemp, ATempThatBeginsWithADashIsNotTakenForAnOption)
{
    Scratch scratch;
    fs::create_directory(scratch / "-p");
    write_file(scratch / "A#060800", returning_image(64));
    Environment environment;
    environment.temp = "-p";
    environment.extra["STANDIN_LOG"] = (scratch / "log").string();
    const Outcome outcome = run_tailpack({"A#060800", "out"}, environment, scratch.dir());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_NE(outcome.out.find("Executing: exomizer sfx 0x0800 -n -o ./-p/program.out ./-p/program.inp\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_EQ(standin::read_log(scratch / "log"),
              (std::vector<std::string>{"sfx", "0x0800", "-n", "-o", "./-p/program.out", "./-p/program.inp"}));
    EXPECT_TRUE(fs::exists(scratch / "-p" / "program.inp"));
    EXPECT_TRUE(fs::exists(scratch / "OUT#fc0801"));
}

// Another user's files: CI runs as root, which can make files as anyone.
class OtherUser : public testing::Test {
protected:
    static constexpr unsigned kNobody = 65534;

    void SetUp() override
    {
        if (on_windows()) {
            GTEST_SKIP() << "OtherUser plants files as another user by POSIX user ids";
        }
        if (!running_as_root()) {
            E2E_SKIP_OR_FAIL("OtherUser needs root, to plant files as another user");
        }
    }
};

// A sticky TEMP as /tmp is, with copies of the binaries that the other user
// can run, and a run made as that user: everything it needs must be open to
// it.
struct SharedTempAsOtherUser {
    Scratch scratch;
    fs::path temp = scratch / "tmp";
    Environment environment;

    explicit SharedTempAsOtherUser(unsigned user_id)
    {
        fs::permissions(scratch.dir(), fs::perms(0755));
        fs::create_directory(temp);
        fs::permissions(temp, fs::perms(01777));
        write_file(scratch / "A#060800", returning_image(64));
        environment.temp = temp.string();
        run_own_copies_as(scratch, environment, user_id);
    }
    Outcome run(const std::string& base_name) const
    {
        return run_tailpack({"A#060800", base_name}, environment, scratch.dir());
    }
};

TEST_F(OtherUser, AProgramOutLeftInAStickyTempByAnotherUserIsRefused)
{
    SharedTempAsOtherUser shared(kNobody);
    const Bytes planted = {0x01, 0x08, 0x0B, 0x08, 0x14, 0x00, 0x9E, 0x32, 0x30, 0x36, 0x31, 0x00};
    write_file(shared.temp / "program.out", planted);  // root's, in a sticky directory
    const Outcome outcome = shared.run("out");
    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Could not delete the temp file left by an earlier run.\n" +
                               (shared.temp / "program.out").string() + ": Operation not permitted\n" +
                               another_users_files(shared.temp.string()));
    EXPECT_EQ(read_file(shared.temp / "program.out"), planted);
    EXPECT_FALSE(fs::exists(shared.scratch / "OUT#fc0801"));
}

TEST_F(OtherUser, ALockFileThatTheUserMayNotReadEndsTheRun)
{
    SharedTempAsOtherUser shared(kNobody);
    write_file(shared.temp / "tailpack.lock", {});  // root's, as an older run under umask 077 made it
    fs::permissions(shared.temp / "tailpack.lock", fs::perms(0600));
    const Outcome outcome = shared.run("out");
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, could_not_lock(shared.temp.string(), "Permission denied"));
    EXPECT_EQ(names_in(shared.temp), std::vector<std::string>{"tailpack.lock"});
}

TEST_F(OtherUser, ALockFileMadeUnderAUmaskOf077IsOpenToTheNextUser)
{
    SharedTempAsOtherUser shared(kNobody);
    Environment first = temp_at(shared.temp);
    first.umask = 077;
    const Outcome made = run_tailpack({"A#060800", "first"}, first, shared.scratch.dir());
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(fs::status(shared.temp / "tailpack.lock").permissions() & fs::perms::all, fs::perms(0644));
    // The next user's run locks it through a descriptor it may only read,
    // and finds root's files, the user's own alone, in its way.
    const Outcome outcome = shared.run("second");
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Could not delete the temp file left by an earlier run.\n" +
                               in_temp(shared.temp, "program.inp") + ": Operation not permitted\n" +
                               another_users_files(shared.temp.string()));
}

// Gives `path` (a link itself, not what it leads to) to the user and group
// `id`, with the permission bits `mode` unless it is a link.
void give(const fs::path& path, unsigned id, std::optional<fs::perms> mode = std::nullopt)
{
    const std::string owner = std::to_string(id) + ":" + std::to_string(id);
    ASSERT_EQ(std::system(("chown -h " + owner + " '" + path.string() + "'").c_str()), 0);
    if (mode) {
        fs::permissions(path, *mode);
    }
}

TEST_F(OtherUser, ATempThatSomeoneElseControlsIsRefusedBeforeAnythingIsWrittenOrRemoved)
{
    // Whoever owns TEMP or a folder above it, or may write one that is not
    // sticky, could swap a link in for program.out while the cruncher runs.
    constexpr unsigned kNeighbour = 65533;
    struct Case {
        const char* name;
        std::optional<unsigned> run_as;  // nothing: root
        std::function<void(const fs::path& scratch, fs::path& temp)> make;
        std::function<std::string(const fs::path& scratch, const fs::path& temp)> err;
    };
    const std::vector<Case> cases = {
        {"a sticky TEMP that another user owns", kNobody,
         [](const fs::path& scratch, fs::path& temp) {
             temp = scratch / "theirs";
             fs::create_directory(temp);
             give(temp, kNeighbour, fs::perms(01777));
         },
         [](const fs::path&, const fs::path& temp) { return temp_owned_by(temp.string(), kNeighbour); }},
        {"a TEMP that another user owns, for root too", std::nullopt,
         [](const fs::path& scratch, fs::path& temp) {
             temp = scratch / "nobodys";
             fs::create_directory(temp);
             give(temp, kNobody, fs::perms(0700));
         },
         [](const fs::path&, const fs::path& temp) { return temp_owned_by(temp.string(), kNobody); }},
        {"a TEMP that everyone may write, not sticky", kNobody,
         [](const fs::path& scratch, fs::path& temp) {
             temp = scratch / "open";
             fs::create_directory(temp);
             fs::permissions(temp, fs::perms(0777));
         },
         [](const fs::path&, const fs::path& temp) { return temp_writable_by_others(temp.string()); }},
        {"a TEMP that a group other than the user's own may write", kNobody,
         [](const fs::path& scratch, fs::path& temp) {
             temp = scratch / "group";
             fs::create_directory(temp);
             give(temp, kNobody, fs::perms(0770));  // the group nogroup, which is not named as the user
         },
         [](const fs::path&, const fs::path& temp) { return temp_writable_by_others(temp.string()); }},
        {"a TEMP in a folder that everyone may write, not sticky", kNobody,
         [](const fs::path& scratch, fs::path& temp) {
             fs::create_directory(scratch / "drop");
             fs::permissions(scratch / "drop", fs::perms(0777));
             temp = scratch / "drop" / "tmp";
             fs::create_directory(temp);
             give(temp, kNobody, fs::perms(0700));
         },
         [](const fs::path& scratch, const fs::path& temp) {
             return temp_lies_in_writable_folder(temp.string(), (scratch / "drop").string());
         }},
        {"a TEMP in a folder that another user owns", kNobody,
         [](const fs::path& scratch, fs::path& temp) {
             fs::create_directory(scratch / "home");
             give(scratch / "home", kNeighbour, fs::perms(0755));
             temp = scratch / "home" / "tmp";
             fs::create_directory(temp);
             give(temp, kNobody, fs::perms(0700));
         },
         [](const fs::path& scratch, const fs::path& temp) {
             return temp_lies_in_folder_owned_by(temp.string(), (scratch / "home").string(), kNeighbour);
         }},
        {"a link in a sticky folder that another user made, to a folder of the user's", kNobody,
         [](const fs::path& scratch, fs::path& temp) {
             fs::create_directory(scratch / "mine");
             give(scratch / "mine", kNobody, fs::perms(0700));
             fs::create_directory(scratch / "sticky");
             fs::permissions(scratch / "sticky", fs::perms(01777));
             temp = scratch / "sticky" / "tmp";
             fs::create_directory_symlink(scratch / "mine", temp);
             give(temp, kNeighbour);
         },
         [](const fs::path&, const fs::path& temp) { return temp_owned_by(temp.string(), kNeighbour); }},
        {"the folder a relative TEMP leads to, through a link in a folder everyone may write", kNobody,
         [](const fs::path& scratch, fs::path& temp) {
             fs::create_directory(scratch / "mine");
             give(scratch / "mine", kNobody, fs::perms(0700));
             fs::create_directory(scratch / "drop");
             fs::permissions(scratch / "drop", fs::perms(0777));
             fs::create_directory_symlink(scratch / "mine", scratch / "drop" / "tmp");
             temp = "drop/tmp";
         },
         [](const fs::path& scratch, const fs::path& temp) {
             return temp_lies_in_writable_folder(temp.string(), (scratch / "drop").string());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedTempAsOtherUser shared(kNobody);
        fs::path temp;
        c.make(shared.scratch.dir(), temp);
        const fs::path real_temp = temp.is_absolute() ? temp : shared.scratch / temp.string();
        const Bytes stale = {1, 2, 3};
        write_file(real_temp / "program.out", stale);
        const std::vector<std::string> before = names_in(real_temp);
        Environment environment = shared.environment;
        environment.temp = temp.string();
        environment.user_id = c.run_as;
        environment.extra["STANDIN_LOG"] = (shared.scratch / "log").string();
        const Outcome outcome = run_tailpack({"A#060800", "out"}, environment, shared.scratch.dir());
        EXPECT_EQ(outcome.status, 4);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.err(shared.scratch.dir(), temp));
        EXPECT_EQ(names_in(real_temp), before);  // no lock file, no input
        EXPECT_EQ(read_file(real_temp / "program.out"), stale);
        EXPECT_FALSE(fs::exists(shared.scratch / "log"));
        EXPECT_FALSE(fs::exists(shared.scratch / "OUT#fc0801"));
    }
}

TEST_F(OtherUser, ATempOfTheUsersOwnOrInTheUsersPrivateGroupIsUsed)
{
    struct Case {
        const char* name;
        std::optional<unsigned> run_as;  // nothing: root
        fs::perms mode;
        bool give_to_user;
    };
    const std::vector<Case> cases = {
        {"the user's own folder", kNobody, fs::perms(0700), true},
        // root's group is named root and lists no member.
        {"root's folder that root's private group may write", std::nullopt, fs::perms(0770), false},
        {"a sticky folder of root's that everyone may write", kNobody, fs::perms(01777), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedTempAsOtherUser shared(kNobody);
        const fs::path temp = shared.scratch / "own";
        fs::create_directory(temp);
        if (c.give_to_user) {
            give(temp, *c.run_as, c.mode);
        } else {
            fs::permissions(temp, c.mode);
        }
        fs::permissions(shared.scratch.dir(), fs::perms(01777));  // the user writes its program there
        Environment environment = shared.environment;
        environment.temp = temp.string();
        environment.user_id = c.run_as;
        const Outcome outcome = run_tailpack({"A#060800", "out"}, environment, shared.scratch.dir());
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_TRUE(fs::exists(shared.scratch / "OUT#fc0801"));
    }
}

TEST_F(OtherUser, ACruncherOutputOwnedByAnotherUserIsNotRead)
{
    // A cruncher of the test's own hands over a file that belongs to
    // somebody else, as a file planted after the stale ones went would.
    Scratch scratch;
    write_file(scratch / "A#060800", returning_image(64));
    Environment environment = temp_at(scratch.dir());
    use_script_cruncher(scratch, environment, "\"$standin\" \"$@\" && chown " + std::to_string(kNobody) + " \"$5\"\n");
    const Outcome outcome = run_tailpack({"A#060800", "out"}, environment, scratch.dir());
    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.err, "The second temp file '" + (scratch / "program.out").string() +
                               "' was replaced while the cruncher ran, so it is not this run's output.\n");
    EXPECT_EQ(outcome.out.find("Got "), std::string::npos);
    EXPECT_FALSE(fs::exists(scratch / "OUT#fc0801"));
}

}  // namespace
}  // namespace e2e
