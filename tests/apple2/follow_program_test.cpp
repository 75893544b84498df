// Tests of the follow of a program past its entry: small programs assembled
// here by hand, unpacked by a copy stub behind the line 10 CALL 2061, then
// followed from the machine that the check left at their entry.
#include "apple2/follow_program.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "apple2/machine_at_entry.h"
#include "apple2/verify_program.h"
#include "apple2/verify_request.h"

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
    std::shared_ptr<apple2::MachineAtEntry> machine;  // as the follow left it

    std::uint8_t at(std::uint16_t address) const { return machine ? machine->memory->peek(address) : 0; }
};

// Unpacks the image at load, enters it at entry and follows it.
Followed follow(const Bytes& image, std::uint16_t load = kLoad, std::uint16_t entry = kLoad, const Bytes& before = {},
                std::uint64_t limit = apple2::kFollowLimit)
{
    const Bytes program = program_for(image, load, entry, before);
    apple2::VerifyRequest request = verify_request(program, image, load, entry);
    request.keep_machine = true;
    const apple2::VerifyReport report = apple2::verify_program(request);
    Followed followed;
    followed.outcome = report.outcome;
    followed.machine = report.machine;
    if (report.machine) {
        followed.follow = apple2::follow_program(*report.machine, limit);
    }
    return followed;
}

const std::string kQuestion = "; is a header or a wrong load address left in the image?";

std::string nothing_loaded(const std::string& at, const std::string& image)
{
    return "once entered, the program runs code at " + at + ", where nothing was loaded (the image is at " + image +
           "); is the load address in its name right, or must something be loaded there first?";
}

// JMP $03D0: back to DOS or BASIC.SYSTEM, where the follow ends quietly.
const Bytes kEnd = absolute(0x4C, 0x03D0);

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
    // LDX #0; DEX; BNE back, 256 times; twice, by DEY; BNE: 1031 instructions.
    const Bytes work = {0xA0, 0x02, 0xA2, 0x00, 0xCA, 0xD0, 0xFD, 0x88, 0xD0, 0xF8};
    const std::vector<Case> cases = {
        // 080A and 080C, where Applesoft reads on, hold the line's 00s.
        {"RTS back to BASIC, which finds the program's end", {0x60}, FollowEnd::ReturnToBasic, 0},
        {"a routine entered by JMP returns to BASIC", absolute(0x4C, 0xFDED), FollowEnd::ReturnToBasic, 1},
        {"a call into ROM not modelled", absolute(0x20, 0xE000), FollowEnd::IoOrRom, 1},
        {"a read of ROM", absolute(0xAD, 0xFBBF), FollowEnd::IoOrRom, 0},
        {"a write to a switch of the RAM seen (RAMRD)", absolute(0x8D, 0xC003), FollowEnd::IoOrRom, 0},
        {"a write to ALTZP", absolute(0x8D, 0xC009), FollowEnd::IoOrRom, 0},
        {"slot I/O", absolute(0xAD, 0xC0E8), FollowEnd::SlotIo, 0},
        {"code in a slot's ROM", absolute(0x4C, 0xC600), FollowEnd::SlotIo, 1},
        {"code in the I/O page", absolute(0x4C, 0xC030), FollowEnd::IoOrRom, 1},
        {"a routine while the language card's RAM is read", absolute(0x2C, 0xC080) + absolute(0x20, 0xFDED),
         FollowEnd::LanguageCard, 2},
        {"a read of D000-FFFF while it is", absolute(0x2C, 0xC08B) + absolute(0xAD, 0xFBB3), FollowEnd::LanguageCard,
         1},
        // LDA $C000; BPL back: its 64th read is its 127th instruction.
        {"a wait for a key", Bytes{0xAD, 0x00, 0xC0, 0x10, 0xFB}, FollowEnd::KeyWait, 126},
        {"DOS's warm start", absolute(0x4C, 0x03D0), FollowEnd::SystemCode, 1},
        {"the reset vector's code", absolute(0x4C, 0x03F2), FollowEnd::SystemCode, 1},
        {"Applesoft's CHRGET", absolute(0x20, 0x00B1), FollowEnd::SystemCode, 1},
        {"its last byte", absolute(0x20, 0x00C8), FollowEnd::SystemCode, 1},
        {"the USR vector", absolute(0x20, 0x000A), FollowEnd::SystemCode, 1},
        {"its last byte", absolute(0x4C, 0x000C), FollowEnd::SystemCode, 1},
        {"DOS or ProDOS code above HIMEM", absolute(0x20, 0x9A00), FollowEnd::SystemCode, 1},
        {"the ProDOS global page by JMP", absolute(0x4C, 0xBF00), FollowEnd::SystemCode, 1},
        {"ProDOS's QUIT", absolute(0x20, 0xBF00) + Bytes{0x65, 0x06, 0x0C, 0x04}, FollowEnd::Quit, 0},
        // What a file or a disk block puts in memory the model does not have.
        {"ProDOS's READ", absolute(0x20, 0xBF00) + Bytes{0xCA, 0x06, 0x0C, 0x04, 0x01, 0x00, 0x40, 0x00, 0x01},
         FollowEnd::MliRead, 0},
        {"its READ_BLOCK", absolute(0x20, 0xBF00) + Bytes{0x80, 0x06, 0x0C, 0x03, 0x60, 0x00, 0x40, 0x00, 0x00},
         FollowEnd::MliRead, 0},
        {"a vector nobody set", absolute(0x6C, 0x2000), FollowEnd::Vector, 0},
        {"the monitor's reset vector", absolute(0x6C, 0x03F2), FollowEnd::Vector, 0},
        {"JMP (abs,X) through bytes nobody set", absolute(0x7C, 0x2000), FollowEnd::Vector, 0},
        // RTI pulls P at 01F1, then the target from 01F2 and 01F3, which
        // nothing set.
        {"RTI through the stack", {0x40}, FollowEnd::Vector, 0},
        // 00FF and 0000 set, 0100 not: only the NMOS 6502's target is known.
        {"JMP ($00FF) that only the NMOS 6502 takes",
         Bytes{0xA9, 0x0C, 0x85, 0xFF, 0x85, 0x00} + absolute(0x6C, 0x00FF), FollowEnd::Vector, 3},
        {"a jump to itself", nop + absolute(0x4C, 0x0C01), FollowEnd::SelfJump, 1},
        {"a branch to itself", Bytes{0xA2, 0x00, 0xF0, 0xFE}, FollowEnd::SelfJump, 1},
        {"BRA to itself", Bytes{0x80, 0xFE}, FollowEnd::SelfJump, 0},
        {"BRK at the entry, which the check names", {0x00, 0x60}, FollowEnd::EntryBrk, 0},
        // A program that set the monitor's BRK vector breaks on purpose.
        {"BRK into the program's own handler",
         Bytes{0xA9, 0x00} + absolute(0x8D, 0x03F0) + Bytes{0xA9, 0x0C} + absolute(0x8D, 0x03F1) + Bytes{0x00},
         FollowEnd::Vector, 4},
        // Small programs end by breaking into the monitor.
        {"BRK after the program's work", work + Bytes{0x00}, FollowEnd::BrkAfterWork, 1031},
        // Bytes the program or the unpacker wrote are the program's, and
        // so is the return address pushed by its own JSR.
        {"code the program wrote", Bytes{0xA9, 0x60} + absolute(0x8D, 0x2000) + absolute(0x4C, 0x2000),
         FollowEnd::ReturnToBasic, 3},
        {"code the unpacker wrote", absolute(0x4C, 0x0400), FollowEnd::ReturnToBasic, 1,
         Bytes{0xA9, 0x60} + absolute(0x8D, 0x0400)},
        {"code the program wrote above HIMEM", Bytes{0xA9, 0x60} + absolute(0x8D, 0x9700) + absolute(0x4C, 0x9700),
         FollowEnd::ReturnToBasic, 3},
        {"a subroutine's return", absolute(0x20, 0x0C04) + Bytes{0x60, 0x60}, FollowEnd::ReturnToBasic, 2},
        {"a pointer in the program", absolute(0x6C, 0x0C03) + Bytes{0x05, 0x0C, 0x60}, FollowEnd::ReturnToBasic, 1},
        // The machine's bytes are followed: CSW leads to COUT1.
        {"a vector that the machine set", absolute(0x6C, 0x0036), FollowEnd::ReturnToBasic, 1},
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

TEST(FollowProgram, GoesOnPastTheMachinesRoutinesAndIo)
{
    struct Case {
        const char* name;
        Bytes code;  // run first, then the end; the data at 0C40 after it
        std::vector<std::pair<std::uint16_t, std::uint8_t>> bytes;  // as the follow leaves them
        std::uint64_t calls;                                        // of output routines and the MLI
        Bytes data = {};
    };
    const auto sta = [](unsigned address) { return absolute(0x8D, address); };
    const auto stx = [](unsigned address) { return absolute(0x8E, address); };
    const auto sty = [](unsigned address) { return absolute(0x8C, address); };
    const auto jsr = [](unsigned address) { return absolute(0x20, address); };
    const auto lda = [](std::uint8_t value) { return Bytes{0xA9, value}; };
    const auto ldx = [](std::uint8_t value) { return Bytes{0xA2, value}; };
    const auto ldy = [](std::uint8_t value) { return Bytes{0xA0, value}; };
    const std::vector<Case> cases = {
        // The monitor's output: the cursor moves, A, X and Y stay.
        {"COUT through the machine's CSW",
         lda(0xC1) + ldx(0x05) + jsr(0xFDED) + sta(0x2000) + stx(0x2001),
         {{0x2000, 0xC1}, {0x2001, 0x05}, {0x0024, 0x01}},
         1},
        {"COUT1", lda(0xC1) + jsr(0xFDF0) + jsr(0xFDF6), {{0x0024, 0x02}}, 2},
        {"CROUT at the bottom row", jsr(0xFD8E) + sta(0x2000), {{0x2000, 0x8D}, {0x0024, 0x00}, {0x0025, 0x17}}, 1},
        {"CROUT1", jsr(0xFD8B) + sta(0x2000), {{0x2000, 0x8D}}, 1},
        {"PRBYTE", lda(0x3C) + jsr(0xFDDA) + sta(0x2000), {{0x2000, 0xC3}, {0x0024, 0x02}}, 1},
        {"PRHEX", lda(0x3C) + jsr(0xFDE3) + sta(0x2000), {{0x2000, 0xC3}, {0x0024, 0x01}}, 1},
        {"PRNTAX", lda(0x12) + ldx(0x34) + jsr(0xF941) + sta(0x2000), {{0x2000, 0xB4}, {0x0024, 0x04}}, 1},
        {"PRNTYX", ldy(0x12) + ldx(0x3A) + jsr(0xF940), {{0x0024, 0x04}}, 1},
        {"PRNTX", ldx(0x34) + jsr(0xF944), {{0x0024, 0x02}}, 1},
        {"PRBLNK",
         ldx(0x09) + jsr(0xF948) + sta(0x2000) + stx(0x2001),
         {{0x2000, 0xA0}, {0x2001, 0x00}, {0x0024, 0x03}},
         1},
        {"PRBL2", ldx(0x05) + jsr(0xF94A) + stx(0x2001), {{0x2001, 0x00}, {0x0024, 0x05}}, 1},
        {"BELL", jsr(0xFF3A), {{0x0024, 0x00}}, 1},
        {"BELL1", jsr(0xFBDD), {}, 0},
        {"HOME", jsr(0xFC58), {{0x0024, 0x00}, {0x0025, 0x00}, {0x0028, 0x00}, {0x0029, 0x04}}, 1},
        {"the clearing routines", jsr(0xFC42) + jsr(0xFC9C) + jsr(0xFC9E) + jsr(0xF832) + jsr(0xF836), {}, 5},
        // Applesoft's output.
        {"STROUT", lda(0x40) + ldy(0x0C) + jsr(0xDB3A), {{0x0024, 0x02}}, 1, {0xC1, 0xC2, 0x00}},
        {"OUTDO", lda(0xC1) + jsr(0xDB5C) + sta(0x2000), {{0x2000, 0x41}, {0x0024, 0x01}}, 1},
        {"CRDO", jsr(0xDAFB), {{0x0024, 0x00}}, 1},
        {"LINPRT", lda(0x30) + ldx(0x39) + jsr(0xED24), {{0x0024, 0x05}}, 1},  // 12345
        // The cursor and the text window.
        {"VTAB", lda(0x05) + sta(0x25) + jsr(0xFC22), {{0x0028, 0x80}, {0x0029, 0x06}}, 0},
        {"VTABZ", lda(0x09) + jsr(0xFC24), {{0x0028, 0xA8}, {0x0029, 0x04}}, 0},
        {"TABV", lda(0x08) + jsr(0xFB5B), {{0x0025, 0x08}, {0x0028, 0x28}, {0x0029, 0x04}}, 0},
        {"BASCALC", lda(0x11) + jsr(0xFBC1), {{0x0028, 0xD0}, {0x0029, 0x04}}, 0},
        {"SETGR", jsr(0xFB40), {{0x0022, 0x14}, {0x0025, 0x17}}, 0},
        {"INIT", lda(0x05) + sta(0x22) + jsr(0xFB2F), {{0x0022, 0x00}, {0x0021, 0x28}, {0x0023, 0x18}}, 0},
        {"SETTXT", jsr(0xFB39), {{0x0022, 0x00}}, 0},
        {"SETINV", jsr(0xFE80) + sty(0x2000), {{0x0032, 0x3F}, {0x2000, 0x3F}}, 0},
        {"SETNORM", jsr(0xFE80) + jsr(0xFE84), {{0x0032, 0xFF}}, 0},
        {"OUTPORT", lda(0x03) + jsr(0xFE95), {{0x0036, 0x00}, {0x0037, 0xC3}}, 0},
        {"SETVID", lda(0x03) + jsr(0xFE95) + jsr(0xFE93), {{0x0036, 0xF0}, {0x0037, 0xFD}}, 0},
        {"INPORT", lda(0x02) + jsr(0xFE8B), {{0x0038, 0x00}, {0x0039, 0xC2}}, 0},
        {"SETKBD", lda(0x02) + jsr(0xFE8B) + jsr(0xFE89), {{0x0038, 0x1B}, {0x0039, 0xFD}}, 0},
        // Lo-res graphics.
        {"SETCOL", lda(0x06) + jsr(0xF864), {{0x0030, 0x66}}, 0},
        {"PLOT, HLINE and VLINE",
         lda(0x09) + sta(0x2C) + sta(0x2D) + ldy(0x00) + jsr(0xF800) + jsr(0xF819) + sty(0x2000) + jsr(0xF828) +
             sta(0x2001),
         {{0x2000, 0x09}, {0x2001, 0x09}},
         0},
        {"SCRN", lda(0x5A) + sta(0x0405) + lda(0x01) + ldy(0x05) + jsr(0xF871) + sta(0x2000), {{0x2000, 0x05}}, 0},
        // Input: each key is RETURN, each line empty.
        {"RDKEY", jsr(0xFD0C) + sta(0x2000), {{0x2000, 0x8D}}, 0},
        {"KEYIN", jsr(0xFD1B) + sta(0x2000), {{0x2000, 0x8D}}, 0},
        {"RDCHAR", jsr(0xFD35) + sta(0x2000), {{0x2000, 0x8D}}, 0},
        {"GETLN", ldx(0x07) + jsr(0xFD6A) + stx(0x2000), {{0x2000, 0x00}, {0x0200, 0x8D}}, 0},
        {"GETLNZ", ldx(0x07) + jsr(0xFD67) + stx(0x2000), {{0x2000, 0x00}, {0x0200, 0x8D}}, 0},
        {"GETLN1", ldx(0x07) + jsr(0xFD6F) + stx(0x2000), {{0x2000, 0x00}, {0x0200, 0x8D}}, 0},
        // The rest of the monitor.
        {"WAIT", lda(0x20) + jsr(0xFCA8) + sta(0x2000), {{0x2000, 0x00}}, 0},
        {"PREAD with no paddle", ldx(0x00) + jsr(0xFB1E) + sty(0x2000), {{0x2000, 0xFF}}, 0},
        {"IOSAVE and IOREST",
         lda(0x11) + ldx(0x22) + ldy(0x33) + jsr(0xFF4A) + lda(0x00) + ldx(0x00) + jsr(0xFF3F) + sta(0x2000) +
             stx(0x2001),
         {{0x0045, 0x11}, {0x0046, 0x22}, {0x0047, 0x33}, {0x2000, 0x11}, {0x2001, 0x22}},
         0},
        {"IORTS and IDROUTINE", jsr(0xFF58) + jsr(0xFE1F), {}, 0},
        {"MOVE",
         lda(0x40) + sta(0x3C) + lda(0x42) + sta(0x3E) + lda(0x0C) + sta(0x3D) + sta(0x3F) + lda(0x00) + sta(0x42) +
             lda(0x20) + sta(0x43) + ldy(0x00) + jsr(0xFE2C),
         {{0x2000, 0x11}, {0x2001, 0x22}, {0x2002, 0x33}},
         0,
         {0x11, 0x22, 0x33}},
        // cc65's start-up: the language card's ROM read around Applesoft's
        // block move.
        {"BLTU2",
         lda(0x40) + sta(0x9B) + lda(0x43) + sta(0x96) + lda(0x0C) + sta(0x9C) + sta(0x97) + lda(0x03) + sta(0x94) +
             lda(0x20) + sta(0x95) + absolute(0x2C, 0xC081) + jsr(0xD39A) + absolute(0x2C, 0xC080),
         {{0x2000, 0x11},
          {0x2001, 0x22},
          {0x2002, 0x33},
          {0x0096, 0x40},
          {0x0097, 0x0B},
          {0x0094, 0x00},
          {0x0095, 0x1F}},
         0,
         {0x11, 0x22, 0x33}},
        {"cc65's output wrapper",
         absolute(0x2C, 0xC082) + lda(0xC1) + jsr(0xFDED) + absolute(0x2C, 0xC080),
         {{0x0024, 0x01}},
         1},
        // The ROM's bytes that tell the machine, and ProDOS's.
        {"the IIe's identification",
         absolute(0xAD, 0xFBB3) + sta(0x2000) + absolute(0xAD, 0xFBC0) + sta(0x2001),
         {{0x2000, 0x06}, {0x2001, 0xE0}},
         0},
        {"MACHID", absolute(0xAD, 0xBF98) + sta(0x2000), {{0x2000, 0xB2}}, 0},
        {"an MLI call",
         lda(0x55) + jsr(0xBF00) + Bytes{0xC8, 0x48, 0x0C} + sta(0x2000) + Bytes{0x08, 0x68} + sta(0x2001),
         {{0x2000, 0x00}, {0x2001, 0x36}},  // Z set, C clear
         1,
         {0, 0, 0, 0, 0, 0, 0, 0, 0x03}},
        // I/O as an idle IIe gives it.
        {"the keyboard, with no key", absolute(0xAD, 0xC000) + sta(0x2000), {{0x2000, 0x00}}, 0},
        {"its strobe and the switches",
         absolute(0xAD, 0xC010) + absolute(0xAD, 0xC030) + absolute(0x2C, 0xC051) + sta(0xC000) + sta(0xC00D) +
             absolute(0xAD, 0xC07F) + sta(0x2000),
         {{0x2000, 0x00}},
         0},
        {"a write to the ROM", lda(0x12) + sta(0xD000) + sta(0xFFFF), {}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Bytes image = test.code + kEnd;
        image.resize(0x40, 0xEA);
        image = image + test.data;
        const Followed followed = follow(image);
        ASSERT_EQ(followed.outcome, apple2::VerifyOutcome::Verified);
        EXPECT_EQ(followed.follow.end, FollowEnd::SystemCode) << followed.follow.pc;
        EXPECT_EQ(followed.follow.pc, 0x03D0);
        EXPECT_EQ(followed.follow.warning, "");
        EXPECT_EQ(followed.follow.modelled_calls, test.calls);
        for (const auto& byte : test.bytes) {
            EXPECT_EQ(followed.at(byte.first), byte.second) << std::hex << byte.first;
        }
    }
}

TEST(FollowProgram, FollowsTheProgramsOwnHooks)
{
    // CSW at 0C20, which stores A at 2000 and returns: COUT goes there, and
    // its RTS back to the program. KSW alike at 0C28, which gives "A".
    Bytes image = Bytes{0xA9, 0x20, 0x85, 0x36, 0xA9, 0x0C, 0x85, 0x37} + Bytes{0xA9, 0xC1} + absolute(0x20, 0xFDED) +
                  Bytes{0xA9, 0x28, 0x85, 0x38, 0xA9, 0x0C, 0x85, 0x39} + absolute(0x20, 0xFD0C) +
                  absolute(0x8D, 0x2001) + kEnd;
    image.resize(0x20, 0xEA);
    image = image + absolute(0x8D, 0x2000) + Bytes{0x60} + Bytes(4, 0xEA) + Bytes{0xA9, 0xC1, 0x60};
    const Followed followed = follow(image);
    ASSERT_EQ(followed.outcome, apple2::VerifyOutcome::Verified);
    EXPECT_EQ(followed.follow.end, FollowEnd::SystemCode);
    EXPECT_EQ(followed.follow.warning, "");
    EXPECT_EQ(followed.at(0x2000), 0xC1);
    EXPECT_EQ(followed.at(0x2001), 0xC1);
    EXPECT_EQ(followed.at(0x0024), 0x00);  // the screen's cursor did not move
    EXPECT_EQ(followed.follow.modelled_calls, 1u);
}

TEST(FollowProgram, CountsTheProgramsOwnInstructionsAndTheModelledCalls)
{
    // JSR COUT twice, JSR $BF00 with CLOSE, JMP $03D0.
    const Bytes image = absolute(0x20, 0xFDED) + absolute(0x20, 0xFDED) + absolute(0x20, 0xBF00) +
                        Bytes{0xCC, 0x0F, 0x0C} + kEnd + Bytes{0x01};
    const Followed followed = follow(image);
    EXPECT_EQ(followed.follow.end, FollowEnd::SystemCode);
    EXPECT_EQ(followed.follow.instructions, 6u);  // each COUT counted as one
    EXPECT_EQ(followed.follow.own_instructions, 4u);
    EXPECT_EQ(followed.follow.modelled_calls, 3u);
}

TEST(FollowProgram, GoesOnPastABranchsDummyReadOfTheKeyboard)
{
    // Entered at BFFE, BEQ back to BF83 (Z is set as the copy loop ends):
    // the 65C02 reads the next instruction's address, C000, on the way, a
    // read of the keyboard, and goes on to BF83, above HIMEM, where nothing
    // of the program stands.
    const Bytes image = {0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0xF0, 0x83};
    const Followed followed = follow(image, 0xBFF8, 0xBFFE);
    ASSERT_EQ(followed.outcome, apple2::VerifyOutcome::Verified);
    EXPECT_EQ(followed.follow.end, FollowEnd::SystemCode);
    EXPECT_EQ(followed.follow.pc, 0xBF83);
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
        Bytes before = {};
    };
    const Bytes nop = {0xEA};
    const std::string nmos_only =
        ", which only the NMOS 6502 runs (undocumented) and the 65C02 does not have; is a header or a wrong load "
        "address left in the image, or is the program only for the older machine?";
    const std::string basic = "once entered, the program returns to BASIC with RTS, but ";
    const std::string basic_end =
        " 00, where Applesoft reads on after the CALL; end it with JMP $03D0, or leave 080A and 080C at 00.";
    const std::vector<Case> cases = {
        {"a jump to where nothing was loaded", absolute(0x4C, 0x2000), kLoad, kLoad, FollowEnd::NotLoaded, 1,
         nothing_loaded("2000", "0C00-0C02")},
        {"an entry outside the image", nop + nop, kLoad, 0x0C10, FollowEnd::NotLoaded, 0,
         nothing_loaded("0C10", "0C00-0C01")},
        {"running off a one-byte image", nop, kLoad, kLoad, FollowEnd::NotLoaded, 1, nothing_loaded("0C01", "0C00")},
        // The file buffers below the systems' code.
        {"a file buffer above HIMEM", absolute(0x20, 0x9600), kLoad, kLoad, FollowEnd::NotLoaded, 1,
         nothing_loaded("9600", "0C00-0C02")},
        // The BASIC program's bytes that the image does not cover are the
        // unpacker's leftovers.
        {"into the unpacker's leftovers", absolute(0x4C, 0x080D), kLoad, kLoad, FollowEnd::NotLoaded, 1,
         nothing_loaded("080D", "0C00-0C02")},
        // A relocator that copies them: what it writes is not the program's.
        {"into a copy of them",
         Bytes{0xAD, 0x0D, 0x08, 0x8D, 0x00, 0x20, 0xAD, 0x0E, 0x08, 0xAA, 0x8E, 0x01, 0x20} + absolute(0x4C, 0x2000),
         kLoad, kLoad, FollowEnd::NotLoaded, 6, nothing_loaded("2000", "0C00-0C0F")},
        {"BRK after two instructions", nop + nop + Bytes{0x00}, kLoad, kLoad, FollowEnd::Brk, 2,
         "once entered, the program reaches BRK at 0C02 after 2 instructions" + kQuestion},
        {"BRK after one", nop + Bytes{0x00}, kLoad, kLoad, FollowEnd::Brk, 1,
         "once entered, the program reaches BRK at 0C01 after 1 instruction" + kQuestion},
        {"Applesoft's 00 at 0800", absolute(0x4C, 0x0800), kLoad, kLoad, FollowEnd::Brk, 1,
         "once entered, the program reaches BRK at 0800 after 1 instruction" + kQuestion},
        // An early BRK is taken for one on purpose only with both bytes of
        // the BRK vector the program's.
        {"BRK with only 03F0 set", Bytes{0xA9, 0x00} + absolute(0x8D, 0x03F0) + Bytes{0x00}, kLoad, kLoad,
         FollowEnd::Brk, 2, "once entered, the program reaches BRK at 0C05 after 2 instructions" + kQuestion},
        {"BRK with only 03F1 set", Bytes{0xA9, 0x0C} + absolute(0x8D, 0x03F1) + Bytes{0x00}, kLoad, kLoad,
         FollowEnd::Brk, 2, "once entered, the program reaches BRK at 0C05 after 2 instructions" + kQuestion},
        {"a jam", nop + Bytes{0x02}, kLoad, kLoad, FollowEnd::Undefined, 1,
         "once entered, the program reaches the opcode 02 at 0C01, which neither the 6502 nor the 65C02 defines" +
             kQuestion},
        {"an undocumented NMOS opcode", nop + Bytes{0xA7, 0x10}, kLoad, kLoad, FollowEnd::Undefined, 1,
         "once entered, the program reaches the opcode A7 at 0C01" + nmos_only},
        // A DOS 3.3 header left in the image: 0803 begins 03 08.
        {"a header", Bytes{0x03, 0x08, 0x01, 0x00, 0x60}, 0x0803, 0x0803, FollowEnd::Undefined, 0,
         "once entered, the program reaches the opcode 03 at 0803" + nmos_only},
        {"code among the 6502's vectors", absolute(0x4C, 0xFFFC), kLoad, kLoad, FollowEnd::CpuVectors, 1,
         "once entered, the program runs code at FFFC, among the 6502's vectors at FFFA-FFFF, which are never "
         "code" +
             kQuestion},
        {"an MLI call with the wrong count", absolute(0x20, 0xBF00) + Bytes{0xC8, 0x07, 0x0C, 0x60, 0x02}, kLoad, kLoad,
         FollowEnd::MliCount, 0,
         "once entered, the program calls ProDOS (JSR $BF00 at 0C00) with call C8 and a parameter list at 0C07 "
         "whose count is 2, where that call takes 3" +
             kQuestion},
        // A zero-page pointer that nothing set, or only half.
        {"JMP through a zero-page pointer nobody set", absolute(0x6C, 0x0040), kLoad, kLoad, FollowEnd::ZeroPagePointer,
         0,
         "once entered, the program jumps through the pointer at 0040, which nothing set in full (JMP ($0040) at "
         "0C00)" +
             kQuestion},
        {"half set", Bytes{0xA9, 0x0C, 0x85, 0x88} + absolute(0x6C, 0x0088), kLoad, kLoad, FollowEnd::ZeroPagePointer,
         2,
         "once entered, the program jumps through the pointer at 0088, which nothing set in full (JMP ($0088) at "
         "0C04)" +
             kQuestion},
        {"RTS to BASIC over the line's end", Bytes{0xA9, 0x01} + absolute(0x8D, 0x080A) + Bytes{0x60}, kLoad, kLoad,
         FollowEnd::BasicEnd, 2, basic + "080A no longer holds" + basic_end},
        {"over the next line's link", Bytes{0xA9, 0x08} + absolute(0x8D, 0x080C) + Bytes{0x60}, kLoad, kLoad,
         FollowEnd::BasicEnd, 2, basic + "080C no longer holds" + basic_end},
        {"over both",
         {0x60},
         0x0800,
         0x0800,
         FollowEnd::BasicEnd,
         0,
         basic + "080A and 080C no longer hold" + basic_end},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Bytes image = test.image;
        if (test.load == 0x0800) {
            image.resize(16, 0x60);
        }
        const Followed followed = follow(image, test.load, test.entry, test.before);
        ASSERT_EQ(followed.outcome, apple2::VerifyOutcome::Verified);
        EXPECT_EQ(followed.follow.end, test.end);
        EXPECT_EQ(followed.follow.instructions, test.instructions);
        EXPECT_EQ(followed.follow.warning, test.warning);
    }
}

TEST(FollowProgram, FollowsThe65C02sTargetOfJmpIndirectAcrossAPage)
{
    // 00FF and 0100 set: the 65C02 reads its target from them, 0C10.
    const Bytes image = Bytes{0xA9, 0x10, 0x85, 0xFF, 0xA9, 0x0C, 0x8D, 0x00, 0x01} + absolute(0x6C, 0x00FF) +
                        Bytes{0xEA, 0xEA, 0xEA, 0xEA} + kEnd;
    const Followed followed = follow(image);
    EXPECT_EQ(followed.follow.end, FollowEnd::SystemCode);
    EXPECT_EQ(followed.follow.pc, 0x03D0);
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
        {"above the file buffers", absolute(0x4C, 0xA000), FollowEnd::SystemCode},
        {"slot I/O", absolute(0x4C, 0x0810), FollowEnd::SlotIo, leftover(absolute(0xAD, 0xC0E0))},
        {"a vector", absolute(0x4C, 0x0810), FollowEnd::Vector, leftover(absolute(0x6C, 0x2000))},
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
