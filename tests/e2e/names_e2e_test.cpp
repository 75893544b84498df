// Source and base names beyond ASCII, and the folders of a base name: they
// reach the file system and the messages as the user typed them.
#include <gtest/gtest.h>

#include "expected_texts.h"
#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

TEST(Names, LettersBeyondAsciiInTheSourceAndTheBaseName)
{
    Scratch scratch;
    const Bytes image = {0x4C, 0x03, 0x08, 0xA9, 0xC1, 0x20, 0xED, 0xFD, 0x60};
    write_file(scratch.dir() / fs::u8path("Spiel_Über#060800"), image);
    const Outcome outcome =
        run_tailpack({"-s", "Spiel_Über#060800", "Spiel_Über"}, temp_at(scratch.dir()), scratch.dir());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out.substr(0, 38), "Found initial jump from 0800 to 0803.\n");
    // Only a to z are upper-cased: Ü stays as it is.
    const std::optional<Bytes> written = read_file(scratch.dir() / fs::u8path("SPIEL ÜBER#fc0801"));
    ASSERT_TRUE(written);
    const std::optional<Bytes> cruncher_output = read_file(scratch / "program.out");
    ASSERT_TRUE(cruncher_output);
    ASSERT_EQ(written->size(), cruncher_output->size() - 2);
    EXPECT_EQ((*written)[4], 0x8C);
    EXPECT_EQ(Bytes(written->end() - 6, written->end()), Bytes(image.begin() + 3, image.end()));

    const Outcome missing = run_tailpack({"Fehlt_Ä#060800", "ö"}, temp_at(scratch.dir()), scratch.dir());
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "Fehlt_Ä#060800: " + expected_error(ErrorKind::NoSuchFile) + "\n");
}

TEST(Names, TheFoldersOfTheBaseNameAreKeptAsWrittenAndOnlyItsOwnNameConverted)
{
    // A program of 64 RTS at 0800, as ScratchRun has it.
    const std::size_t length = standin::kStubLength + 64;
    struct Case {
        std::string base_name;
        std::string folder;  // made in the scratch folder first, "" for none
        std::string output;  // the output's name, relative to the scratch folder
    };
    std::vector<Case> cases = {
        {"dist/beep", "dist", "dist/BEEP#fc0801"},
        {"my_dist/sub_dir/my_game", "my_dist/sub_dir", "my_dist/sub_dir/MY GAME#fc0801"},
        {"dist/", "dist", "dist/#fc0801"},  // a name that ends in a separator
        {"./beep", "", "./BEEP#fc0801"},
    };
    if (on_windows()) {
        cases.push_back({"dist\\beep", "dist", "dist\\BEEP#fc0801"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base_name);
        ScratchRun r;
        if (!c.folder.empty()) {
            fs::create_directories(r.scratch / c.folder);
        }
        const Outcome outcome = r.run({"A#060800", c.base_name});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        const std::string last = wrote_more(c.output, length, 64);
        ASSERT_GE(outcome.out.size(), last.size());
        EXPECT_EQ(outcome.out.substr(outcome.out.size() - last.size()), last);
        const std::optional<Bytes> written = read_file(r.scratch.dir() / fs::u8path(c.output));
        ASSERT_TRUE(written);
        EXPECT_EQ(written->size(), length);
    }

    // A folder given by its whole path, as written.
    ScratchRun r;
    fs::create_directories(r.scratch / "out");
    const std::string base_name = (r.scratch / "out").string() + "/my_game";
    const Outcome outcome = r.run({"A#060800", base_name});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find(wrote_more((r.scratch / "out").string() + "/MY GAME#fc0801", length, 64)),
              std::string::npos)
        << outcome.out;
    EXPECT_TRUE(fs::exists(r.scratch / "out" / "MY GAME#fc0801"));
}

}  // namespace
}  // namespace e2e
