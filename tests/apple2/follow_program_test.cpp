// Tests of the follow of a program past its entry: small programs assembled
// here by hand, unpacked by a copy stub behind the line 10 CALL 2061, then
// followed from the machine that the check left at their entry.
#include "apple2/follow_program.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "apple2/machine_at_entry.h"
#include "apple2/verify_program.h"

namespace {

using apple2::FollowEnd;
using apple2::FollowReport;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kLoad = 0x0C00;

std::uint8_t low(unsigned address)
{
    return static_cast<std::uint8_t>(address & 0xFF);
}
std::uint8_t high(unsigned address)
{
    return static_cast<std::uint8_t>(address >> 8);
}

Bytes operator+(Bytes left, const Bytes& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

Bytes absolute(std::uint8_t opcode, unsigned address)
{
    return {opcode, low(address), high(address)};
}

// The line "10 CALL 2061" at 0801, then at 080D a stub that runs `before`,
// copies the image (1 to 255 bytes) from behind itself to `load` and jumps
// to `entry`.
Bytes program_for(const Bytes& image, std::uint16_t load, std::uint16_t entry, const Bytes& before)
{
    const Bytes line = {0x0B, 0x08, 0x0A, 0x00, 0x8C, '2', '0', '6', '1', 0x00, 0x00, 0x00};
    const auto source = static_cast<unsigned>(0x080D + before.size() + 16);
    const Bytes copy = Bytes{0xA0, 0x00} + absolute(0xB9, source) + absolute(0x99, load) +       // LDY #0, LDA, STA
                       Bytes{0xC8, 0xC0, static_cast<std::uint8_t>(image.size()), 0xD0, 0xF5} +  // INY, CPY, BNE
                       absolute(0x4C, entry);
    return line + before + copy + image;
}

struct Followed {
    apple2::VerifyOutcome outcome = apple2::VerifyOutcome::Failed;
    FollowReport follow;
};

// Unpacks the image at load, enters it at entry and follows it.
Followed follow(const Bytes& image, std::uint16_t load = kLoad, std::uint16_t entry = kLoad, const Bytes& before = {},
                std::uint64_t limit = apple2::kFollowLimit)
{
    const Bytes program = program_for(image, load, entry, before);
    apple2::VerifyRequest request;
    request.program = program.data();
    request.program_length = program.size();
    request.image = image.data();
    request.image_length = image.size();
    request.load_address = load;
    request.start_address = entry;
    request.keep_machine = true;
    const apple2::VerifyReport report = apple2::verify_program(request);
    Followed followed;
    followed.outcome = report.outcome;
    if (report.machine) {
        followed.follow = apple2::follow_program(*report.machine, limit);
    }
    return followed;
}

const std::string kQuestion = "; is a header or a wrong load address left in the image?";

std::string nothing_loaded(const std::string& at, const std::string& image)
{
    return "once entered, the program runs code at " + at + ", where nothing was loaded (the image is at " + image +
           "); is the load address in its name right?";
}

TEST(FollowProgram, EndsWithoutAWordWhereTheModelCannotFollow)
{
    struct Case {
        const char* name;
        Bytes image;
        FollowEnd end;
        std::uint64_t instructions;
        Bytes before = {};  // what the unpacker does first
    };
    const Bytes nop = {0xEA};
    const std::vector<Case> cases = {
        {"RTS to the CALL's return address, into ROM", {0x60}, FollowEnd::IoOrRom, 1},
        {"a call into ROM", absolute(0x20, 0xFDED), FollowEnd::IoOrRom, 1},
        {"a read of a soft switch, at the instruction", nop + absolute(0xAD, 0xC030), FollowEnd::IoOrRom, 1},
        {"a write to the ROM", absolute(0x8D, 0xD000), FollowEnd::IoOrRom, 0},
        {"DOS's warm start", absolute(0x4C, 0x03D0), FollowEnd::SystemCode, 1},
        {"the reset vector's code", absolute(0x4C, 0x03F2), FollowEnd::SystemCode, 1},
        {"Applesoft's CHRGET", absolute(0x20, 0x00B1), FollowEnd::SystemCode, 1},
        {"its last byte", absolute(0x20, 0x00C8), FollowEnd::SystemCode, 1},
        {"DOS or ProDOS above HIMEM", absolute(0x20, 0x9600), FollowEnd::SystemCode, 1},
        {"the ProDOS global page", absolute(0x4C, 0xBF00), FollowEnd::SystemCode, 1},
        {"a vector that DOS sets", absolute(0x6C, 0x0036), FollowEnd::Vector, 0},
        {"the monitor's reset vector", absolute(0x6C, 0x03F2), FollowEnd::Vector, 0},
        // RTI pulls P at 01F1, then the target from 01F2 and 01F3, which
        // nothing set.
        {"RTI through the stack", {0x40}, FollowEnd::Vector, 0},
        {"STZ", absolute(0x9C, 0x2000), FollowEnd::Cmos, 0},
        {"BRA", nop + Bytes{0x80, 0x02}, FollowEnd::Cmos, 1},
        {"PHX", {0xDA}, FollowEnd::Cmos, 0},
        {"JMP (abs,X)", absolute(0x7C, 0x2000), FollowEnd::Cmos, 0},
        {"a jump to itself", nop + absolute(0x4C, 0x0C01), FollowEnd::SelfJump, 1},
        {"a branch to itself", Bytes{0xA2, 0x00, 0xF0, 0xFE}, FollowEnd::SelfJump, 1},
        {"BRK at the entry, which the check names", {0x00, 0x60}, FollowEnd::EntryBrk, 0},
        // A program that set the monitor's BRK vector breaks on purpose.
        {"BRK into the program's own handler",
         Bytes{0xA9, 0x00} + absolute(0x8D, 0x03F0) + Bytes{0xA9, 0x0C} + absolute(0x8D, 0x03F1) + Bytes{0x00},
         FollowEnd::Vector, 4},
        // Bytes the program or the unpacker wrote are the program's, and
        // so is the return address pushed by its own JSR.
        {"code the program wrote", Bytes{0xA9, 0x60} + absolute(0x8D, 0x2000) + absolute(0x4C, 0x2000),
         FollowEnd::IoOrRom, 4},
        {"code the unpacker wrote", absolute(0x4C, 0x0400), FollowEnd::IoOrRom, 2,
         Bytes{0xA9, 0x60} + absolute(0x8D, 0x0400)},
        {"code the program wrote above HIMEM", Bytes{0xA9, 0x60} + absolute(0x8D, 0x9700) + absolute(0x4C, 0x9700),
         FollowEnd::IoOrRom, 4},
        {"a subroutine's return", absolute(0x20, 0x0C04) + Bytes{0x60, 0x60}, FollowEnd::IoOrRom, 3},
        {"a pointer in the program", absolute(0x6C, 0x0C03) + Bytes{0x05, 0x0C, 0x60}, FollowEnd::IoOrRom, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Followed followed = follow(test.image, kLoad, kLoad, test.before);
        ASSERT_EQ(followed.outcome, apple2::VerifyOutcome::Verified);
        EXPECT_EQ(followed.follow.end, test.end) << followed.follow.pc;
        EXPECT_EQ(followed.follow.instructions, test.instructions);
        EXPECT_EQ(followed.follow.warning, "");
    }
}

TEST(FollowProgram, EndsAtABranchsDummyReadOfASoftSwitch)
{
    // Entered at BFFE, BEQ back to BF83 (Z is set as the copy loop ends):
    // it reads C000 on the way.
    const Bytes image = {0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0xF0, 0x83};
    const Followed followed = follow(image, 0xBFF8, 0xBFFE);
    ASSERT_EQ(followed.outcome, apple2::VerifyOutcome::Verified);
    EXPECT_EQ(followed.follow.end, FollowEnd::IoOrRom);
    EXPECT_EQ(followed.follow.instructions, 0u);
    EXPECT_EQ(followed.follow.warning, "");
}

TEST(FollowProgram, StopsAtItsLimit)
{
    // INX, BNE back to it, JMP to the start: never a stop of its own.
    const Bytes loop = Bytes{0xE8, 0xD0, 0xFD} + absolute(0x4C, kLoad);
    const Followed limited = follow(loop, kLoad, kLoad, {}, 1000);
    EXPECT_EQ(limited.follow.end, FollowEnd::Limit);
    EXPECT_EQ(limited.follow.instructions, 1000u);
    const Followed whole = follow(loop);
    EXPECT_EQ(whole.follow.end, FollowEnd::Limit);
    EXPECT_EQ(whole.follow.instructions, 1'000'000u);
    EXPECT_EQ(whole.follow.warning, "");
}

TEST(FollowProgram, WarnsAtTheFirstInstructionThatNoProgramThatRunsWouldReach)
{
    struct Case {
        const char* name;
        Bytes image;
        std::uint16_t load;
        std::uint16_t entry;
        FollowEnd end;
        std::uint64_t instructions;
        std::string warning;
    };
    const Bytes nop = {0xEA};
    const std::vector<Case> cases = {
        {"a jump to where nothing was loaded", absolute(0x4C, 0x2000), kLoad, kLoad, FollowEnd::NotLoaded, 1,
         nothing_loaded("2000", "0C00-0C02")},
        {"an entry outside the image", nop + nop, kLoad, 0x0C10, FollowEnd::NotLoaded, 0,
         nothing_loaded("0C10", "0C00-0C01")},
        {"running off a one-byte image", nop, kLoad, kLoad, FollowEnd::NotLoaded, 1, nothing_loaded("0C01", "0C00")},
        // The BASIC program's bytes that the image does not cover are the
        // unpacker's leftovers.
        {"into the unpacker's leftovers", absolute(0x4C, 0x080D), kLoad, kLoad, FollowEnd::NotLoaded, 1,
         nothing_loaded("080D", "0C00-0C02")},
        {"BRK after two instructions", nop + nop + Bytes{0x00}, kLoad, kLoad, FollowEnd::Brk, 2,
         "once entered, the program reaches BRK at 0C02 after 2 instructions" + kQuestion},
        {"BRK after one", nop + Bytes{0x00}, kLoad, kLoad, FollowEnd::Brk, 1,
         "once entered, the program reaches BRK at 0C01 after 1 instruction" + kQuestion},
        {"Applesoft's 00 at 0800", absolute(0x4C, 0x0800), kLoad, kLoad, FollowEnd::Brk, 1,
         "once entered, the program reaches BRK at 0800 after 1 instruction" + kQuestion},
        {"an undefined opcode", nop + Bytes{0x02}, kLoad, kLoad, FollowEnd::Undefined, 1,
         "once entered, the program reaches the opcode 02 at 0C01, which neither the 6502 nor the 65C02 defines" +
             kQuestion},
        // A DOS 3.3 header left in the image: 0803 begins 03 08.
        {"a header", Bytes{0x03, 0x08, 0x01, 0x00, 0x60}, 0x0803, 0x0803, FollowEnd::Undefined, 0,
         "once entered, the program reaches the opcode 03 at 0803, which neither the 6502 nor the 65C02 defines" +
             kQuestion},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Followed followed = follow(test.image, test.load, test.entry);
        ASSERT_EQ(followed.outcome, apple2::VerifyOutcome::Verified);
        EXPECT_EQ(followed.follow.end, test.end);
        EXPECT_EQ(followed.follow.instructions, test.instructions);
        EXPECT_EQ(followed.follow.warning, test.warning);
    }
}

TEST(FollowProgram, AStopGoesBeforeAWarningAtOneInstruction)
{
    struct Case {
        const char* name;
        Bytes image;
        FollowEnd end;
        Bytes before = {};
    };
    // The unpacker's leftovers at 080D: a JMP over bytes that it never
    // runs, which are not the program's.
    const auto leftover = [](const Bytes& bytes) {
        return absolute(0x4C, static_cast<unsigned>(0x0810 + bytes.size())) + bytes;
    };
    const std::vector<Case> cases = {
        // Code that is not the program's, where DOS and ProDOS keep theirs.
        {"page 3's vectors", absolute(0x4C, 0x03E0), FollowEnd::SystemCode},
        {"above HIMEM", absolute(0x4C, 0xA000), FollowEnd::SystemCode},
        {"a 65C02 opcode", absolute(0x4C, 0x0810), FollowEnd::Cmos, leftover({0xDA})},
        {"an access to I/O", absolute(0x4C, 0x0810), FollowEnd::IoOrRom, leftover(absolute(0xAD, 0xC030))},
        {"a vector", absolute(0x4C, 0x0810), FollowEnd::Vector, leftover(absolute(0x6C, 0x0036))},
        {"a jump to itself", absolute(0x4C, 0x0810), FollowEnd::SelfJump, leftover(absolute(0x4C, 0x0810))},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Followed followed = follow(test.image, kLoad, kLoad, test.before);
        ASSERT_EQ(followed.outcome, apple2::VerifyOutcome::Verified);
        EXPECT_EQ(followed.follow.end, test.end);
        EXPECT_EQ(followed.follow.instructions, 1u);
        EXPECT_EQ(followed.follow.warning, "");
    }
    // Without the stop, the same leftover is code where nothing was loaded.
    const Followed plain = follow(absolute(0x4C, 0x0810), kLoad, kLoad, leftover({0xEA}));
    EXPECT_EQ(plain.follow.warning, nothing_loaded("0810", "0C00-0C02"));
}

}  // namespace
