// Runs as a flaky build machine and a hostile neighbour make them: a run
// killed while its cruncher works, a cruncher started through a wrapper,
// files put under the cruncher's names, closed or broken standard output,
// and a TEMP that is no folder at all.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "expected_texts.h"
#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

Bytes counting_image(std::size_t size)
{
    Bytes image(size);
    for (std::size_t i = 0; i < size; ++i) {
        image[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    }
    return returning_at_0800(image);  // RTS: it runs
}

class Neighbours : public testing::Test, protected ScratchRun {
protected:
    void SetUp() override
    {
        if (on_windows()) {
            GTEST_SKIP() << "Neighbours needs POSIX signals, shell scripts and permission bits; on Windows the "
                            "job object ends the cruncher with tailpack";
        }
    }
};

TEST_F(Neighbours, AKilledRunsCruncherKeepsLaterRunsWaitingUntilItHasWritten)
{
    // Run A is killed while its cruncher works; run B, on the first 3,000
    // bytes of A's image, must not take the orphan's program for its own.
    const Bytes image_a = counting_image(4000);
    const Bytes image_b(image_a.begin(), image_a.begin() + 3000);
    write_file(scratch / "A#060800", image_a);
    write_file(scratch / "B#060800", image_b);
    const fs::path log_a = scratch / "a.log";

    std::atomic<bool> killed{false};
    Outcome outcome_a;
    std::thread run_a([&] {
        Environment a = environment;
        a.extra["STANDIN_DELAY_MS"] = "1500";
        a.extra["STANDIN_LOG"] = log_a.string();
        std::thread killer;
        a.on_start = [&](long pid) {
            killer = std::thread([&, pid] {
                if (wait_for_file(log_a)) {  // its cruncher runs
                    send_signal(pid, 9);     // SIGKILL
                }
                killed = true;
            });
        };
        outcome_a = run_tailpack({"A#060800", "a"}, a, scratch.dir());
        killer.join();
    });
    while (!killed) {
        std::this_thread::sleep_for(5ms);
    }
    const Outcome outcome_b = run({"B#060800", "b"});
    run_a.join();

    EXPECT_EQ(outcome_a.status, 128 + 9);
    EXPECT_FALSE(fs::exists(scratch / "A#fc0801"));
    EXPECT_EQ(outcome_b.status, 0) << outcome_b.err;
    EXPECT_EQ(outcome_b.err, "");
    EXPECT_EQ(outcome_b.out.find(kWaiting), 0u) << outcome_b.out;
    EXPECT_NE(outcome_b.out.find("Verified: unpacks 3000 bytes at 0800-13B7 and enters at 0800 ("), std::string::npos)
        << outcome_b.out;
    const std::optional<Bytes> program_b = read_file(scratch / "B#fc0801");
    ASSERT_TRUE(program_b);
    ASSERT_EQ(program_b->size(), standin::kStubLength + image_b.size());
    EXPECT_EQ(Bytes(program_b->begin(), program_b->begin() + 10), standin::kCallLine);
    EXPECT_EQ(Bytes(program_b->begin() + standin::kStubLength, program_b->end()), image_b);
    // The orphan wrote before B began: what B's cruncher wrote is what stays.
    const std::optional<Bytes> left = read_file(temp / "program.out");
    ASSERT_TRUE(left);
    EXPECT_EQ(left->size(), 2 + standin::kStubLength + image_b.size());
}

TEST_F(Neighbours, AnInterruptedRunEndsWhatItsCruncherStartedToo)
{
    // A wrapper that does not exec: ending it alone would leave the real
    // cruncher to write 3 s later.
    write_file(scratch / "A#060800", counting_image(64));
    use_script_cruncher(scratch, environment,
                        "\"$standin\" \"$@\"\necho done >'" + (scratch / "after").string() + "'\n");
    environment.own_session = true;  // no terminal, as on a build server
    environment.extra["STANDIN_DELAY_MS"] = "3000";
    log_standin();
    std::thread interrupter;
    environment.on_start = [&](long pid) {
        interrupter = std::thread([&, pid] {
            if (wait_for_file(log)) {
                send_signal(pid, 15);  // SIGTERM
            }
        });
    };
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = run();
    interrupter.join();
    // The streams reached their end: nothing the run started holds them.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);
    EXPECT_EQ(outcome.status, 143);
    EXPECT_EQ(outcome.err, "");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(read_file(temp / "program.out"), Bytes{});
    EXPECT_FALSE(fs::exists(scratch / "after"));
    EXPECT_FALSE(fs::exists(temp / "program.inp.inf"));
}

TEST_F(Neighbours, AnInterruptedRunInAPipelineUnderATerminalEndsItsCruncherAndNotThePipeline)
{
    // An interactive shell's job: a process group of its own for the
    // pipeline, which tailpack leads, on a terminal (script's pty).
    const char* const script = "/usr/bin/script";
    if (!fs::exists(script) || std::system("/usr/bin/script -qec true /dev/null </dev/null >/dev/null 2>&1") != 0 ||
        std::system("command -v bash >/dev/null") != 0) {
        E2E_SKIP_OR_FAIL("AnInterruptedRunInAPipelineUnderATerminalEndsItsCruncherAndNotThePipeline needs a "
                         "terminal, through script (util-linux), and bash");
    }
    write_file(scratch / "A#060800", counting_image(64));
    const fs::path pid_file = scratch / "tailpack.pid";
    use_script_cruncher(scratch, environment, "echo $PPID >'" + pid_file.string() + "'\nexec \"$standin\" \"$@\"\n");
    environment.extra["STANDIN_DELAY_MS"] = "20000";
    environment.extra["TAILPACK"] = TAILPACK_BINARY;
    environment.program = script;
    std::thread interrupter;
    environment.on_start = [&](long) {
        interrupter = std::thread([&] {
            // The cruncher starts once the wrapper has written tailpack's pid.
            for (int i = 0; i < 1000; ++i) {
                const std::optional<Bytes> line = read_file(pid_file);
                if (line && !line->empty() && line->back() == '\n') {
                    send_signal(std::stol(std::string(line->begin(), line->end())), 15);  // SIGTERM, to it alone
                    return;
                }
                std::this_thread::sleep_for(10ms);
            }
        });
    };
    const std::string pipeline = "bash -c 'set -m; \"$TAILPACK\" A#060800 out | { cat >log; echo reader-done >>log; }; "
                                 "echo \"${PIPESTATUS[0]}\" >status'";
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = run_tailpack({"-qec", pipeline, "/dev/null"}, environment, scratch.dir());
    interrupter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);  // the cruncher was ended
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    // The reader saw the end of tailpack's output, and the stand-in's line
    // when it came that far, and went on.
    const std::optional<Bytes> logged = read_file(scratch / "log");
    ASSERT_TRUE(logged);
    const std::string text(logged->begin(), logged->end());
    const std::string head = executing("0x0800");
    const std::string tail = "reader-done\n";
    EXPECT_EQ(text.substr(0, head.size()), head) << text;
    ASSERT_GE(text.size(), head.size() + tail.size()) << text;
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    EXPECT_EQ(read_file(scratch / "status"), (Bytes{'1', '4', '3', '\n'}));  // 128 + SIGTERM
    EXPECT_EQ(read_file(temp / "program.out"), Bytes{});
}

TEST_F(Neighbours, TheCruncherFindsItsOutputMadePrivateAndItsSideFileHeld)
{
    // A side file planted beside the input (exomizer 3 reads IN.inf for a
    // load address) is removed, a FIFO included, and its name is held with
    // a link that nothing can read while the cruncher runs.
    write_file(scratch / "A#060800", counting_image(64));
    ASSERT_TRUE(make_fifo(temp / "program.inp.inf"));
    const fs::path seen = scratch / "seen";
    use_script_cruncher(scratch, environment,
                        "[ -n \"$(find \"$5\" -perm 600 -size 0)\" ] && echo private >'" + seen.string() +
                            "'\n[ -L \"$6.inf\" ] && ! cat \"$6.inf\" 2>/dev/null && echo held >>'" + seen.string() +
                            "'\nexec \"$standin\" \"$@\"\n");
    const Outcome outcome = run();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const std::string expected = "private\nheld\n";
    EXPECT_EQ(read_file(seen), Bytes(expected.begin(), expected.end()));
    EXPECT_EQ(names_in(temp), (std::vector<std::string>{"program.inp", "program.out", "tailpack.lock"}));
    EXPECT_EQ(fs::status(temp / "program.out").permissions() & fs::perms::all, fs::perms(0600));
}

TEST_F(Neighbours, TheTempFilesAreTheUsersToReadAndWriteWhateverTheUmask)
{
    // A umask that takes the user's own right to write away: the temp files
    // are made 0600 all the same, the output file as the umask has it.
    write_file(scratch / "A#060800", counting_image(64));
    environment.umask = 0277;
    const Outcome outcome = run();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(fs::status(temp / "program.inp").permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(fs::status(temp / "program.out").permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(fs::status(scratch / "OUT#fc0801").permissions() & fs::perms::all, fs::perms(0400));
}

TEST_F(Neighbours, AnOutputFileThatIsNoLongerTheOneMadeIsNotRead)
{
    struct Case {
        const char* name;
        std::string script;
    };
    const std::vector<Case> cases = {
        {"removed and made anew", "rm -f \"$5\"\nexec \"$standin\" \"$@\"\n"},
        // The user's alone as before; a file system that gives a new file
        // the inode of one just removed (ext4 does) would give it the old
        // file's identity, were that not still open.
        {"removed and made anew as it was", "rm -f \"$5\"\numask 077\nexec \"$standin\" \"$@\"\n"},
        {"opened to everyone", "\"$standin\" \"$@\" && chmod 666 \"$5\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchRun r;
        write_file(r.scratch / "A#060800", counting_image(64));
        use_script_cruncher(r.scratch, r.environment, c.script);
        const Outcome outcome = r.run();
        EXPECT_EQ(outcome.status, 5);
        EXPECT_EQ(outcome.err, "The second temp file '" + r.temp_file("program.out") +
                                   "' was replaced while the cruncher ran, so it is not this run's output.\n");
        EXPECT_EQ(outcome.out.find("Got "), std::string::npos);
        EXPECT_EQ(names_in(r.scratch.dir()), (std::vector<std::string>{"A#060800", "bin", "tmp"}));
    }
}

TEST_F(Neighbours, ClosedOrBrokenStandardOutputStillGivesTheProgram)
{
    const std::vector<std::pair<const char*, Environment::Stdout>> cases = {
        {"closed", Environment::Stdout::Closed},
        {"reader gone", Environment::Stdout::ReaderGone},
    };
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name);
        ScratchRun r;
        r.environment.stdout_kind = kind;
        const Bytes image = counting_image(200);
        write_file(r.scratch / "A#060800", image);
        const Outcome outcome = r.run();
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        const std::optional<Bytes> program = read_file(r.scratch / "OUT#fc0801");
        ASSERT_TRUE(program);
        EXPECT_EQ(Bytes(program->begin() + standin::kStubLength, program->end()), image);
        // No progress line went into a file that took the place of stdout.
        EXPECT_EQ(read_file(r.temp / "tailpack.lock"), Bytes{});
    }
}

TEST_F(Neighbours, ATempThatIsNoSearchableFolderFailsAtTheInputFileAfterTheTailAndSource)
{
    write_file(scratch / "A#060800", counting_image(64));
    write_file(scratch / "file", {1});
    fs::create_symlink("loop", scratch / "loop");
    struct Case {
        const char* name;
        std::string temp;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"missing", (scratch / "missing").string(), "No such file or directory"},
        {"a file", (scratch / "file").string(), "Not a directory"},
        {"a loop of links", (scratch / "loop").string(), "Too many levels of symbolic links"},
        {"too long", (scratch / std::string(5000, 'x')).string(), "File name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        environment.temp = c.temp;
        const Outcome outcome = run();
        EXPECT_EQ(outcome.status, 4);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "Could not open the first temp file.  Is '" + c.temp + "' writable?\n" + c.temp +
                                   "/program.inp: " + c.error + "\n");
        // The statuses before it keep their order.
        EXPECT_EQ(run({"A#0608G0", "out"}).status, 3);
        EXPECT_EQ(run({"A", "out"}).status, 1);
        EXPECT_EQ(run({"MISSING#060800", "out"}).status, 2);
    }
}

// Has `environment` run with TEMP mounted anew: through unshare, in a user
// and mount namespace of the run's own, where the shell command `mount`
// mounts TEMP ("$0") and then starts tailpack with `arguments` ("$@").
// Nothing outside the run sees the mount. False when the system gives no
// such namespace.
bool run_with_temp_mounted(const std::string& mount, const fs::path& temp, Environment& environment,
                           std::vector<std::string>& arguments)
{
    const char* const unshare = "/usr/bin/unshare";
    const std::string command = mount + " && exec \"$@\"";
    const std::string probe =
        std::string(unshare) + " -rm sh -c '" + command + "' '" + temp.string() + "' true >/dev/null 2>&1";
    if (!fs::exists(unshare) || std::system(probe.c_str()) != 0) {
        return false;
    }
    std::vector<std::string> words = {"-rm", "sh", "-c", command, temp.string(), TAILPACK_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    arguments = words;
    environment.program = unshare;
    return true;
}

// TEMP bound onto itself read-only.
const char* const kReadOnlyTemp = "mount --bind \"$0\" \"$0\" && mount -o remount,ro,bind \"$0\" \"$0\"";
// TEMP on a file system of its own of 64 KB (a tmpfs).
const char* const kSmallTemp = "mount -t tmpfs -o size=64k tmpfs \"$0\"";

TEST_F(Neighbours, AReadOnlyTempFailsAtTheInputFileOrAtAStaleFile)
{
    struct Case {
        const char* name;
        const char* stale;  // a file in TEMP, when not null
        int status;
        std::string err;
    };
    const std::string read_only = ": Read-only file system\n";
    const std::vector<Case> cases = {
        // Removing what is not there removes nothing, and is no failure.
        {"with nothing in it", nullptr, 4,
         "Could not open the first temp file.  Is '" + temp.string() + "' writable?\n" + temp_file("program.inp") +
             read_only},
        {"with a stale output file", "program.out", 5,
         "Could not delete the temp file left by an earlier run.\n" + temp_file("program.out") + read_only},
    };
    write_file(scratch / "A#060800", counting_image(64));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(temp);
        fs::create_directory(temp);
        if (c.stale != nullptr) {
            write_file(temp / c.stale, {1, 2, 3});
        }
        Environment read_only_run = environment;
        std::vector<std::string> arguments = {"A#060800", "out"};
        if (!run_with_temp_mounted(kReadOnlyTemp, temp, read_only_run, arguments)) {
            E2E_SKIP_OR_FAIL("AReadOnlyTempFailsAtTheInputFileOrAtAStaleFile needs a mount namespace of its own "
                             "(unshare -rm, util-linux)");
        }
        const Outcome outcome = run_tailpack(arguments, read_only_run, scratch.dir());
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(names_in(temp).size(), c.stale != nullptr ? 1u : 0u);
    }
}

TEST_F(Neighbours, AFullTempIsNamedAfterTheReasonTheOutputIsRefused)
{
    // A cruncher that finds its file system full, as exomizer does when
    // something else fills it meanwhile: it writes nothing, or the one page
    // that is left.
    struct Case {
        const char* name;
        std::size_t image_size;
        const char* room;  // what the cruncher leaves free before it writes
        int status;
    };
    const std::vector<Case> cases = {
        {"nothing written", 64, "", 5},
        {"one page written of more", 8000, "truncate -s -4096 \"$filler\"\n", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchRun r;
        write_file(r.scratch / "A#060800", counting_image(c.image_size));
        use_script_cruncher(
            r.scratch, r.environment,
            "filler=\"$(dirname \"$5\")/filler\"\nhead -c 1000000 /dev/zero >\"$filler\" 2>/dev/null\n" +
                std::string(c.room) + "exec \"$standin\" \"$@\"\n");
        std::vector<std::string> arguments = {"A#060800", "out"};
        if (!run_with_temp_mounted(kSmallTemp, r.temp, r.environment, arguments)) {
            E2E_SKIP_OR_FAIL("AFullTempIsNamedAfterTheReasonTheOutputIsRefused needs a mount namespace of its own "
                             "(unshare -rm, util-linux) to mount a small tmpfs");
        }
        const Outcome outcome = run_tailpack(arguments, r.environment, r.scratch.dir());
        EXPECT_EQ(outcome.status, c.status);
        const std::string head = "stand-in exomizer: can't write output file '" + r.temp_file("program.out") +
                                 "': " + std::strerror(ENOSPC) +
                                 "\nWARNING: exomizer ended with status 1; its output is read "
                                 "all the same.\n";
        EXPECT_EQ(outcome.err.substr(0, head.size()), head) << outcome.err;
        if (c.status == 5) {
            EXPECT_EQ(outcome.err, head + "The second temp file '" + r.temp_file("program.out") +
                                       "' is too short to hold a program (size 0).\n" + temp_full(r.temp.string()));
        } else {
            EXPECT_NE(outcome.err.find("\nVerification failed: "), std::string::npos) << outcome.err;
            const std::string last = temp_full(r.temp.string());
            ASSERT_GE(outcome.err.size(), last.size());
            EXPECT_EQ(outcome.err.substr(outcome.err.size() - last.size()), last) << outcome.err;
        }
        EXPECT_FALSE(fs::exists(r.scratch / "OUT#fc0801"));
    }
}

TEST_F(Neighbours, ALongBaseNameIsWrittenThroughAShortNewFile)
{
    // 245 letters and the tail make 252 bytes: a legal name, with no room
    // for a suffix beside it.
    write_file(scratch / "A#060800", counting_image(64));
    const std::string base(245, 'g');
    const Outcome outcome = run({"A#060800", base});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(names_in(scratch.dir()),
              (std::vector<std::string>{"A#060800", std::string(245, 'G') + "#fc0801", "tmp"}));
}

// Another user in a sticky TEMP: CI runs as root, which can act as anyone.
class Neighbour : public Neighbours {
protected:
    static constexpr unsigned kVictim = 65534;
    static constexpr unsigned kNeighbour = 65533;

    void SetUp() override
    {
        Neighbours::SetUp();
        if (IsSkipped()) {
            return;
        }
        if (!running_as_root()) {
            E2E_SKIP_OR_FAIL("Neighbour needs root, to act as two other users");
        }
        // Everything the victim's run needs is open to it, its own copies of
        // the binaries included; the folders above TEMP are sticky or closed
        // to others, or the run would refuse TEMP.
        fs::permissions(scratch.dir(), fs::perms(01777));
        fs::permissions(temp, fs::perms(01777));
        run_own_copies_as(scratch, environment, kVictim);
    }

    // Runs a shell command as the neighbour; its exit status.
    int as_neighbour(const std::string& command)
    {
        const std::string line = "setpriv --reuid=" + std::to_string(kNeighbour) +
                                 " --regid=" + std::to_string(kNeighbour) + " --clear-groups sh -c '" + command +
                                 "' 2>/dev/null";
        return std::system(line.c_str());
    }
};

TEST_F(Neighbour, CanNeitherLinkNorWriteTheCrunchersOutput)
{
    if (std::system("command -v setpriv >/dev/null") != 0) {
        E2E_SKIP_OR_FAIL("CanNeitherLinkNorWriteTheCrunchersOutput needs setpriv (util-linux)");
    }
    const Bytes image = counting_image(500);
    write_file(scratch / "A#060800", image);
    const std::string victim_file = (scratch / "victim").string();
    write_file(victim_file, {'k', 'e', 'e', 'p'});
    fs::permissions(scratch / "A#060800", fs::perms(0644));
    const std::string owner = std::to_string(kVictim);
    ASSERT_EQ(std::system(("chown " + owner + ":" + owner + " '" + victim_file + "'").c_str()), 0);
    fs::permissions(victim_file, fs::perms(0666));  // the victim's, open to the neighbour's writes too

    environment.extra["STANDIN_DELAY_MS"] = "800";
    log_standin();
    int link_status = 0;
    int write_status = 0;
    std::thread neighbour;
    const std::string out = temp_file("program.out");
    environment.on_start = [&](long) {
        neighbour = std::thread([&] {
            if (wait_for_file(log)) {  // during the crunch
                link_status = as_neighbour("ln -sf " + victim_file + " " + out);
                write_status = as_neighbour("printf X >" + out);
            }
        });
    };
    const Outcome outcome = run();
    neighbour.join();
    EXPECT_NE(link_status, 0);
    EXPECT_NE(write_status, 0);
    EXPECT_NE(as_neighbour("printf X >" + out), 0);  // nor after it
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(read_file(victim_file), (Bytes{'k', 'e', 'e', 'p'}));
    const std::optional<Bytes> program = read_file(scratch / "OUT#fc0801");
    ASSERT_TRUE(program);
    EXPECT_EQ(Bytes(program->begin() + standin::kStubLength, program->end()), image);
}

TEST_F(Neighbour, ATempThatTheUserCannotSearchFailsAtTheInputFile)
{
    write_file(scratch / "A#060800", counting_image(64));
    fs::permissions(scratch / "A#060800", fs::perms(0644));
    fs::permissions(temp, fs::perms(0600));  // root's, closed to the victim
    const Outcome outcome = run();
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Could not open the first temp file.  Is '" + temp.string() + "' writable?\n" +
                               temp_file("program.inp") + ": Permission denied\n");
}

TEST_F(Neighbour, AnOutputFolderThatTheUserCannotWriteEndsTheRunBeforeTheCrunch)
{
    write_file(scratch / "A#060800", counting_image(64));
    fs::permissions(scratch / "A#060800", fs::perms(0644));
    fs::create_directory(scratch / "THEIRS");  // root's, 0755
    fs::permissions(scratch / "THEIRS", fs::perms(0755));
    log_standin();
    const Outcome outcome = run({"A#060800", "THEIRS/out"});
    EXPECT_EQ(outcome.status, 6);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "THEIRS/OUT#fc0801: Permission denied\n");
    EXPECT_FALSE(cruncher_ran());
    EXPECT_TRUE(fs::is_empty(scratch / "THEIRS"));
}

}  // namespace
}  // namespace e2e
