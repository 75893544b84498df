// Tests of the check that a converted program unpacks: small unpackers
// assembled here by hand, put behind the line 10 CALL 2061 and run on the
// Apple II model.
#include "apple2/verify_program.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "apple2/verify_request.h"

namespace {

using apple2::VerifyOutcome;
using apple2::VerifyReport;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kStub = 0x080D;  // where the stub starts behind "CALL 2061"
constexpr std::uint16_t kLoad = 0x0C00;

std::uint8_t low(std::uint16_t address)
{
    return static_cast<std::uint8_t>(address & 0xFF);
}
std::uint8_t high(std::uint16_t address)
{
    return static_cast<std::uint8_t>(address >> 8);
}

Bytes operator+(Bytes left, const Bytes& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// Instructions with an absolute address.
Bytes lda(std::uint16_t address)
{
    return {0xAD, low(address), high(address)};
}
Bytes sta(std::uint16_t address)
{
    return {0x8D, low(address), high(address)};
}
Bytes jmp(std::uint16_t address)
{
    return {0x4C, low(address), high(address)};
}

// The program as the converter leaves it: link, line 10, CALL, the text after
// it, end of line, end of program, then the stub.
Bytes basic_program(const std::string& call_text, const Bytes& stub)
{
    Bytes program = {0x00, 0x00, 0x0A, 0x00, 0x8C};
    program.insert(program.end(), call_text.begin(), call_text.end());
    program.push_back(0x00);
    const std::size_t link = 0x0801 + program.size();
    program[0] = low(static_cast<std::uint16_t>(link));
    program[1] = high(static_cast<std::uint16_t>(link));
    program.push_back(0x00);
    program.push_back(0x00);
    return program + stub;
}

Bytes stub_program(const Bytes& stub)
{
    return basic_program("2061", stub);
}

constexpr std::size_t kCopyLength = 13;  // the copy loop, from the stub's start

// A stub that copies the first `copied` bytes of `image` (1 to 255) from
// behind itself to `load`, runs `extra`, jumps to `start`; the image follows.
Bytes copying_program(const Bytes& image, std::uint16_t load, std::uint16_t start, const Bytes& extra = {},
                      std::size_t copied = 0)
{
    if (copied == 0) {
        copied = image.size();
    }
    const auto source = static_cast<std::uint16_t>(kStub + kCopyLength + extra.size() + 3);
    const Bytes loop = {
        0xA0,         0x00,  // LDY #0
        0xB9,         low(source),
        high(source),  // LDA source,Y
        0x99,         low(load),
        high(load),                                       // STA load,Y
        0xC8,                                             // INY
        0xC0,         static_cast<std::uint8_t>(copied),  // CPY #copied
        0xD0,         0xF5,                               // BNE to the LDA
    };
    return stub_program(loop + extra + jmp(start) + image);
}

Bytes test_image(std::size_t length)
{
    Bytes image(length);
    for (std::size_t i = 0; i < length; ++i) {
        image[i] = static_cast<std::uint8_t>(0x47 + i);  // image[5] is 4C
    }
    return image;
}

VerifyReport verify(const Bytes& program, const Bytes& image, std::uint16_t load = kLoad, std::uint16_t start = kLoad,
                    std::uint64_t step_limit = apple2::kDefaultStepLimit)
{
    apple2::VerifyRequest request = verify_request(program, image, load, start);
    request.step_limit = step_limit;
    return apple2::verify_program(request);
}

// A reason that the two runs part `where`, ending in what the other run
// writes: two hexadecimal digits, not the first run's `first_value` (the
// pattern's value is not the test's to know).
void expect_parted(const std::string& reason, const std::string& where, const std::string& first_value)
{
    const std::string parted = "the unpacker's result depends on what memory or registers held before it ran: " + where;
    EXPECT_EQ(reason.substr(0, parted.size()), parted);
    EXPECT_EQ(reason.size(), parted.size() + 2) << reason;
    EXPECT_NE(reason.substr(parted.size()), first_value);
}

Bytes padded(Bytes program, std::size_t length)
{
    program.resize(length, 0x00);
    return program;
}

TEST(VerifyProgram, CopyStubThatRebuildsTheImageIsVerified)
{
    const Bytes image = test_image(16);
    const VerifyReport report = verify(copying_program(image, kLoad, kLoad), image);
    EXPECT_EQ(report.outcome, VerifyOutcome::Verified);
    EXPECT_EQ(report.reason, "");
    EXPECT_TRUE(report.warnings.empty());
    // LDY, 16 times LDA STA INY CPY BNE, JMP.
    EXPECT_EQ(report.instructions, 2u + 5u * 16u);
    EXPECT_EQ(report.cycles, 2u + 16u * (4 + 5 + 2 + 2) + 15u * 3 + 2 + 3);
}

TEST(VerifyProgram, EntryInsideTheImageIsVerified)
{
    const Bytes image = test_image(16);
    EXPECT_EQ(verify(copying_program(image, 0x2000, 0x2005), image, 0x2000, 0x2005).outcome, VerifyOutcome::Verified);
}

// A stub that unpacks over itself: it moves a copy loop to 0300 and runs it
// there; the loop copies the first `copied` bytes of `image` from behind the
// stub to `destination`, runs `extra` and jumps to `entry`. Its own start-up
// runs 080D (LDX), 080F (LDA), 0812 (STA), 0815 (DEX), 0816 (BPL), 0818 (JMP).
Bytes self_entering_program(const Bytes& image, std::size_t copied, std::uint16_t destination = 0x0803,
                            std::uint16_t entry = kStub, const Bytes& extra = {})
{
    constexpr std::uint16_t kLoop = 0x0300;
    constexpr std::size_t kHeadLength = 14;
    const std::size_t loop_length = 16 + extra.size();
    constexpr auto loop_source = static_cast<std::uint16_t>(kStub + kHeadLength);
    const auto image_source = static_cast<std::uint16_t>(loop_source + loop_length);
    const Bytes head = Bytes{0xA2,
                             static_cast<std::uint8_t>(loop_length - 1),  // LDX #length-1
                             0xBD,
                             low(loop_source),
                             high(loop_source),  // LDA loop,X
                             0x9D,
                             low(kLoop),
                             high(kLoop),  // STA 0300,X
                             0xCA,         // DEX
                             0x10,
                             0xF7} +  // BPL to the LDA
                       jmp(kLoop);
    const Bytes loop = Bytes{0xA0,
                             0x00,  // LDY #0
                             0xB9,
                             low(image_source),
                             high(image_source),  // LDA image,Y
                             0x99,
                             low(destination),
                             high(destination),  // STA destination,Y
                             0xC8,               // INY
                             0xC0,
                             static_cast<std::uint8_t>(copied),  // CPY #copied
                             0xD0,
                             0xF5} +  // BNE to the LDA
                       extra +
                       jmp(entry);
    return stub_program(head + loop + image);
}

TEST(VerifyProgram, UnpackerThatStartsAtTheEntryIsJudgedByWhatItUnpacks)
{
    const Bytes image = test_image(16);  // 0803-0812, over the stub's first bytes
    // Bytes that already stand at 0803 before the stub has run.
    const Bytes returns = stub_program({0x60});  // RTS
    const Bytes program_there(returns.begin() + 2, returns.end());
    struct Case {
        const char* name;
        Bytes program;
        Bytes image;
        VerifyOutcome outcome;
        std::string reason;
        std::uint64_t instructions;
    };
    const std::vector<Case> cases = {
        // LDX, 16 times LDA STA DEX BPL, JMP; LDY, 16 times LDA STA INY CPY BNE, JMP.
        {"unpacks and comes back", self_entering_program(image, 16), image, VerifyOutcome::Verified, "",
         1 + 16 * 4 + 1 + 1 + 16 * 5 + 1},
        {"unpacks one byte short", self_entering_program(image, 15), image, VerifyOutcome::Failed,
         "1 of 16 unpacked bytes differ from the image, the first at 0812 (expected 56, found 9D)",
         1 + 16 * 4 + 1 + 1 + 15 * 5 + 1},
        // The image is what RAM held all along, yet the unpacker never got
        // back to its entry.
        {"returns at once", returns, program_there, VerifyOutcome::Failed,
         "the unpacker ran into ROM at D000 before reaching 080D", 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const VerifyReport report = verify(test.program, test.image, 0x0803, kStub);
        EXPECT_EQ(report.outcome, test.outcome);
        EXPECT_EQ(report.reason, test.reason);
        EXPECT_EQ(report.instructions, test.instructions);
    }
}

TEST(VerifyProgram, AnArrivalBeforeTheImageIsInPlaceDoesNotEndTheRun)
{
    // Loaded and entered at 080F, which the stub's start-up passes through
    // as its second instruction, long before the image is there.
    const Bytes image = test_image(16);
    constexpr std::uint16_t kEntry = 0x080F;
    // The start-up: LDX, LDA STA DEX BPL for each of the loop's 16 bytes (19
    // with a 3-byte extra), JMP; the loop: LDY, then LDA STA INY CPY BNE for
    // each byte copied, the extra, JMP.
    constexpr std::uint64_t kStartUp = 1 + 16 * 4 + 1;
    constexpr std::uint64_t kLongerStartUp = 1 + 19 * 4 + 1;
    struct Case {
        const char* name;
        Bytes program;
        VerifyOutcome outcome;
        std::string reason;
        std::uint64_t instructions;
        std::vector<std::string> warnings;
    };
    // Judged at the first arrival, after the LDX, with the stub's own
    // bytes at 080F: BD 1B 08 ...
    const std::string at_first_arrival =
        "16 of 16 unpacked bytes differ from the image, the first at 080F (expected 47, found BD)";
    const std::string vectors = "the unpacker wrote to the page-3 vectors at 03F2";
    const std::vector<Case> cases = {
        {"unpacks and enters",
         self_entering_program(image, 16, kEntry, kEntry),
         VerifyOutcome::Verified,
         "",
         kStartUp + 1 + 16 * 5 + 1,
         {}},
        // Once the image is in place the first arrival is the one that counts.
        {"I/O after the first arrival",
         self_entering_program(image, 16, kEntry, kEntry, sta(0xC000)),
         VerifyOutcome::Failed,
         "the unpacker wrote to I/O at C000 (instruction at 030D); 1 access to C000-FFFF in all",
         kLongerStartUp + 1 + 16 * 5 + 1 + 1,
         {}},
        {"vectors after the first arrival",
         self_entering_program(image, 16, kEntry, kEntry, sta(0x03F2)),
         VerifyOutcome::Verified,
         "",
         kLongerStartUp + 1 + 16 * 5 + 1 + 1,
         {vectors}},
        // One byte short, the image is never in place: the JMP to 080F runs
        // its first byte, 47, which is no documented opcode. The run is
        // judged as it stood at the first arrival, without what came after.
        {"one byte short",
         self_entering_program(image, 15, kEntry, kEntry),
         VerifyOutcome::Failed,
         at_first_arrival,
         1,
         {}},
        {"one byte short, I/O after the first arrival",
         self_entering_program(image, 15, kEntry, kEntry, sta(0xC000) + sta(0x03F2)),
         VerifyOutcome::Failed,
         at_first_arrival,
         1,
         {}},
        {"never comes back",
         self_entering_program(image, 16, kEntry, 0xD000),
         VerifyOutcome::Failed,
         at_first_arrival,
         1,
         {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const VerifyReport report = verify(test.program, image, kEntry, kEntry);
        EXPECT_EQ(report.outcome, test.outcome);
        EXPECT_EQ(report.reason, test.reason);
        EXPECT_EQ(report.instructions, test.instructions);
        EXPECT_EQ(report.warnings, test.warnings);
    }
}

TEST(VerifyProgram, AnEntryPassedOnEveryTurnOfALoopIsEnteredOnceTheImageIsInPlace)
{
    const Bytes image = test_image(16);
    // Entered at the copy loop's LDA at 080F, passed on each of its turns;
    // the image is in place when the JMP comes back there after the last.
    const VerifyReport copying = verify(copying_program(image, kLoad, 0x080F), image, kLoad, 0x080F);
    EXPECT_EQ(copying.outcome, VerifyOutcome::Verified);
    EXPECT_EQ(copying.reason, "");
    // As many as a run entered elsewhere: LDY, 16 times LDA STA INY CPY
    // BNE, JMP.
    EXPECT_EQ(copying.instructions, 2u + 5u * 16u);
    EXPECT_EQ(copying.cycles, 2u + 16u * (4 + 5 + 2 + 2) + 15u * 3 + 2 + 3);

    // INX, JMP back to it: the entry, passed half a million times with
    // nothing unpacked, is judged at the first of them.
    const Bytes count_up = {0xE8, 0x4C, 0x0D, 0x08};
    const VerifyReport looping = verify(stub_program(count_up + Bytes{0x00}), image, kLoad, kStub, 1'000'000);
    EXPECT_EQ(looping.outcome, VerifyOutcome::Failed);
    EXPECT_EQ(looping.reason,
              "16 of 16 unpacked bytes differ from the image, the first at 0C00 (expected 47, found 00)");
    EXPECT_EQ(looping.instructions, 2u);
    EXPECT_EQ(looping.cycles, 2u + 3u);
}

TEST(VerifyProgram, UnpackerStartsAsCallLeavesTheMachine)
{
    // A, X, Y, then P as PHP pushes it (with B) less C, V and I, which CALL
    // does not set, S, the 0 before the program, and CSW from the zero page.
    const Bytes stub = sta(0x0C00) + Bytes{0x8E, 0x01, 0x0C, 0x8C, 0x02, 0x0C} +  // STX, STY
                       Bytes{0x08, 0x68, 0x29, 0xBA} + sta(0x0C03) +              // PHP, PLA, AND #BA
                       Bytes{0xBA, 0x8E, 0x04, 0x0C} +                            // TSX, STX
                       lda(0x0800) + sta(0x0C05) + lda(0x0036) + sta(0x0C06) + lda(0x0037) + sta(0x0C07) + jmp(kLoad);
    // CALL 2061: A 08, Y 0D, X 9D; N and Z clear as 0D leaves them; CSW
    // at FDF0.
    const VerifyReport report = verify(stub_program(stub), {0x08, 0x9D, 0x0D, 0x30, 0xF0, 0x00, 0xF0, 0xFD});
    EXPECT_EQ(report.outcome, VerifyOutcome::Verified);
    EXPECT_EQ(report.reason, "");
    EXPECT_EQ(report.runs, 2u);
}

TEST(VerifyProgram, CarryOverflowAndInterruptFlagsAreNotTheUnpackersToRelyOn)
{
    // PHP, PLA, AND #45 (C, V and I), STA, JMP: right only for the first run's
    // 04 (I set, as a reset leaves it). The runs part at the PHP, which
    // pushes P with B: 34 in the first.
    const Bytes stub = Bytes{0x08, 0x68, 0x29, 0x45} + sta(kLoad) + jmp(kLoad);
    const VerifyReport report = verify(stub_program(stub), {0x04});
    EXPECT_EQ(report.outcome, VerifyOutcome::Failed);
    expect_parted(report.reason, "at 080D one run writes 34 to 01F0, the other ", "34");
}

TEST(VerifyProgram, AccessToIoOrRomFailsWithTheFirstOne)
{
    constexpr std::uint16_t kExtra = kStub + kCopyLength;
    const Bytes write_page = {0xA2, 0x00, 0x9D, 0x00, 0xC0, 0xE8, 0xD0, 0xFA};  // STA C000,X for X = 0 to FF
    struct Case {
        Bytes extra;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {sta(0xC000), "the unpacker wrote to I/O at C000 (instruction at 081A); 1 access to C000-FFFF in all"},
        {lda(0xC030) + lda(0xD000),
         "the unpacker read from I/O at C030 (instruction at 081A); 2 accesses to C000-FFFF in all"},
        {lda(0xBFFF) + sta(0xCFFF),
         "the unpacker wrote to I/O at CFFF (instruction at 081D); 1 access to C000-FFFF in all"},
        {sta(0xD000), "the unpacker wrote to ROM at D000 (instruction at 081A); 1 access to C000-FFFF in all"},
        {lda(0xFFFC) + sta(0xC000),
         "the unpacker read from ROM at FFFC (instruction at 081A); 2 accesses to C000-FFFF in all"},
        {write_page, "the unpacker wrote to I/O at C000 (instruction at 081C); 256 accesses to C000-FFFF in all"},
    };
    static_assert(kExtra == 0x081A, "the copy loop is 13 bytes");
    const Bytes image = test_image(16);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.reason);
        const VerifyReport report = verify(copying_program(image, kLoad, kLoad, test.extra), image);
        EXPECT_EQ(report.outcome, VerifyOutcome::Failed);
        EXPECT_EQ(report.reason, test.reason);
        EXPECT_TRUE(report.warnings.empty());
    }
}

TEST(VerifyProgram, ImageLeftWrongFailsWithCountAndFirstDifference)
{
    struct Case {
        std::uint16_t load;
        Bytes extra;
        std::size_t copied;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {kLoad, Bytes{0xA9, 0x00} + sta(0x0C05), 16,
         "1 of 16 unpacked bytes differ from the image, the first at 0C05 (expected 4C, found 00)"},
        {kLoad, {}, 13, "3 of 16 unpacked bytes differ from the image, the first at 0C0D (expected 54, found 00)"},
        // Bytes from C000 up cannot be in RAM.
        {0xBFF8, {}, 8, "8 of 16 unpacked bytes differ from the image, the first at C000 (expected 4F, found 00)"},
    };
    const Bytes image = test_image(16);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.reason);
        const VerifyReport report =
            verify(copying_program(image, test.load, test.load, test.extra, test.copied), image, test.load, test.load);
        EXPECT_EQ(report.outcome, VerifyOutcome::Failed);
        EXPECT_EQ(report.reason, test.reason);
    }
    // Even a 00 beyond BFFF, which is what a read of C000 gives.
    const Bytes zeros = {0x00, 0x00};
    const VerifyReport report = verify(copying_program(zeros, 0xBFFF, 0xBFFF, {}, 1), zeros, 0xBFFF, 0xBFFF);
    EXPECT_EQ(report.reason, "1 of 2 unpacked bytes differ from the image, the first at C000 (expected 00, found 00)");
    // And an image wholly above RAM, with nothing of it below C000.
    const VerifyReport above = verify(stub_program(jmp(kLoad)), {0x01, 0x02}, 0xF801, kLoad);
    EXPECT_EQ(above.reason, "2 of 2 unpacked bytes differ from the image, the first at F801 (expected 01, found 00)");
}

TEST(VerifyProgram, StubThatCopiesUninitialisedRamFailsOnTheSecondFill)
{
    const Bytes image = {0x00};
    const VerifyReport report = verify(stub_program(lda(0x3000) + sta(kLoad) + jmp(kLoad)), image);
    EXPECT_EQ(report.outcome, VerifyOutcome::Failed);
    // The pattern holds 5B at 3000.
    // Free RAM holds no 00 in the second run.
    expect_parted(report.reason, "at 0810 one run writes 00 to 0C00, the other ", "00");
    EXPECT_EQ(report.instructions, 3u);
    EXPECT_EQ(report.runs, 3u);
}

TEST(VerifyProgram, StubRightOnlyFor00AndFFFailsOnThePattern)
{
    // LDX 3001, which nobody set, LDA table,X, STA, JMP: the table gives the
    // image's byte for X = 00 and X = FF only, as a fill of FF would not
    // have shown.
    constexpr std::uint16_t kTable = 0x0900;
    Bytes table(256, 0x11);
    table[0x00] = 0x42;
    table[0xFF] = 0x42;
    const Bytes code = Bytes{0xAE, 0x01, 0x30, 0xBD, low(kTable), high(kTable)} + sta(kLoad) + jmp(kLoad);
    Bytes program = stub_program(code);
    program.resize(kTable - 0x0801, 0x00);
    program = program + table;
    const VerifyReport report = verify(program, {0x42});
    EXPECT_EQ(report.outcome, VerifyOutcome::Failed);
    EXPECT_EQ(report.reason, "the unpacker's result depends on what memory or registers held before it ran: at 0813 "
                             "one run writes 42 to 0C00, the other 11");
    EXPECT_EQ(report.runs, 3u);
}

TEST(VerifyProgram, FirstRunFailureIsReportedWithoutTheFillSuffix)
{
    const Bytes image = {0xFF};
    const VerifyReport report = verify(stub_program(lda(0x3000) + sta(kLoad) + jmp(kLoad)), image);
    EXPECT_EQ(report.outcome, VerifyOutcome::Failed);
    EXPECT_EQ(report.reason, "1 of 1 unpacked bytes differ from the image, the first at 0C00 (expected FF, found 00)");
}

TEST(VerifyProgram, ImageBytesThatNothingWroteFailOnTheSecondFill)
{
    // Right only while free RAM holds 00: the stub jumps to an image of 00
    // bytes that it never wrote, or leaves its last byte, a 00, unwritten.
    // The runs go the same way and write the same bytes, so the second
    // run's own reason is given.
    Bytes ends_in_zero = test_image(16);
    ends_in_zero.back() = 0x00;
    struct Case {
        const char* name;
        Bytes program;
        Bytes image;
        std::string reason_start;
    };
    const std::vector<Case> cases = {
        {"never written",
         stub_program(jmp(kLoad)),
         {0x00, 0x00, 0x00},
         "3 of 3 unpacked bytes differ from the image, the first at 0C00 (expected 00, found "},
        {"last byte never written", copying_program(ends_in_zero, kLoad, kLoad, {}, 15), ends_in_zero,
         "1 of 16 unpacked bytes differ from the image, the first at 0C0F (expected 00, found "},
    };
    const std::string run_named = ") in the second run (65C02, other free RAM and registers)";
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const VerifyReport report = verify(test.program, test.image);
        EXPECT_EQ(report.outcome, VerifyOutcome::Failed);
        EXPECT_EQ(report.reason.substr(0, test.reason_start.size()), test.reason_start);
        ASSERT_EQ(report.reason.size(), test.reason_start.size() + 2 + run_named.size()) << report.reason;
        EXPECT_NE(report.reason.substr(test.reason_start.size(), 2), "00");
        EXPECT_EQ(report.reason.substr(test.reason_start.size() + 2), run_named);
        EXPECT_EQ(report.runs, 3u);
    }
}

TEST(VerifyProgram, BothRunsAreMadeAndTheCyclesAreTheFirstRuns)
{
    const Bytes image = test_image(16);
    struct Case {
        const char* name;
        Bytes program;
        std::uint16_t load;
        std::uint16_t start;
        std::uint64_t cycles;
        Bytes image;
    };
    // The copy: LDY, 16 times LDA STA INY CPY BNE, JMP.
    constexpr std::uint64_t kCopyCycles = 2 + 16 * (4 + 5 + 2 + 2) + 15 * 3 + 2 + 3;
    const std::vector<Case> cases = {
        {"a copy from the program", copying_program(image, kLoad, kLoad), kLoad, kLoad, kCopyCycles, image},
        {"a read of free RAM", copying_program(image, kLoad, kLoad, lda(0x3000)), kLoad, kLoad, kCopyCycles + 4, image},
        {"an earlier arrival with bytes of the image unset", copying_program(image, kLoad, 0x080F), kLoad, 0x080F,
         kCopyCycles, image},
        {"an earlier arrival with the image's place set", self_entering_program(image, 16, 0x080F, 0x080F), 0x080F,
         0x080F, 2 + 16 * (4 + 5 + 2 + 3) - 1 + 3 + kCopyCycles, image},
        // LDA 3000, BEQ to the next instruction, taken only for 00: the
        // runs differ in their timing alone.
        {"a branch taken in one run only",
         stub_program(lda(0x3000) + Bytes{0xF0, 0x00} + jmp(kLoad)),
         kLoad,
         kLoad,
         4 + 3 + 3,
         {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const VerifyReport report = verify(test.program, test.image, test.load, test.start);
        EXPECT_EQ(report.outcome, VerifyOutcome::Verified);
        EXPECT_EQ(report.reason, "");
        EXPECT_EQ(report.runs, 2u);
        EXPECT_EQ(report.cycles, test.cycles);
    }
}

TEST(VerifyProgram, RunsThatGoDifferentWaysPartAtTheBranch)
{
    // LDA 3000, BEQ over a BRK, JMP: only the first run, whose free RAM holds
    // 00, jumps over the BRK.
    const VerifyReport report = verify(stub_program(lda(0x3000) + Bytes{0xF0, 0x01, 0x00} + jmp(kLoad)), {});
    EXPECT_EQ(report.outcome, VerifyOutcome::Failed);
    EXPECT_EQ(report.reason, "the unpacker's result depends on what memory or registers held before it ran: at 0810 "
                             "one run goes on at 0813, the other at 0812");
}

TEST(VerifyProgram, AnUnpackerThatRunsDifferentlyOnThe65C02IsRefused)
{
    // LDA #60, STA 0C00, JMP ($08FF): the NMOS 6502 takes the target's high
    // byte from 0800, the 00 before the program, the 65C02 from 0900, 0C.
    // Entered at 0000, the 6502's run passes; the 65C02 runs the image's
    // RTS at 0C00 and returns into ROM.
    Bytes program = stub_program(Bytes{0xA9, 0x60} + sta(0x0C00) + Bytes{0x6C, 0xFF, 0x08});  // LDA #60, STA, JMP ()
    program.resize(0x08FF - 0x0801, 0xEA);
    program = program + Bytes{0x00, 0x0C};  // 08FF: 00, 0900: 0C
    const VerifyReport report = verify(program, {0x60}, kLoad, 0x0000);
    EXPECT_EQ(report.outcome, VerifyOutcome::Failed);
    EXPECT_EQ(report.reason, "the unpacker runs differently on the 65C02 (enhanced Apple IIe, IIc): at 0812 the 6502 "
                             "goes on at 0000, the 65C02 at 0C00");
    EXPECT_EQ(report.runs, 3u);
}

TEST(VerifyProgram, StopsBeforeTheEntryAreReported)
{
    struct Case {
        Bytes stub;
        std::uint64_t step_limit;
        std::string reason;
    };
    const Bytes count_up = {0xE8, 0x4C, 0x0D, 0x08};  // INX, JMP back to it
    const std::vector<Case> cases = {
        {{0x00}, 1000, "the unpacker hit BRK at 080D before reaching 0C00"},
        {{0x02}, 1000, "the unpacker hit undocumented opcode 02 at 080D before reaching 0C00"},
        {{0xEA, 0x80, 0x00}, 1000, "the unpacker hit undocumented opcode 80 at 080E before reaching 0C00"},
        {jmp(kStub), 1000, "the unpacker loops forever at 080D without reaching 0C00"},
        {{0xA9, 0x01, 0xD0, 0xFE}, 1000, "the unpacker loops forever at 080F without reaching 0C00"},
        {{0x60}, 1000, "the unpacker ran into ROM at D000 before reaching 0C00"},
        {jmp(0xC600), 1000, "the unpacker ran into I/O at C600 before reaching 0C00"},
        {jmp(0xBFFF), 1000, "the unpacker hit BRK at BFFF before reaching 0C00"},
        {Bytes{0xA9, 0xEA} + sta(0xBFFF) + jmp(0xBFFF), 1000, "the unpacker ran into I/O at C000 before reaching 0C00"},
        {count_up, 100, "the unpacker did not reach 0C00 within 100 instructions (PC at 080D)"},
        {count_up, 101, "the unpacker did not reach 0C00 within 101 instructions (PC at 080E)"},
        {count_up, 0, "the unpacker did not reach 0C00 within 0 instructions (PC at 080D)"},
        // A stop comes before the hazards it made on the way.
        {sta(0xC000) + Bytes{0x00}, 1000, "the unpacker hit BRK at 0810 before reaching 0C00"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.reason);
        const VerifyReport report = verify(stub_program(test.stub), {}, kLoad, kLoad, test.step_limit);
        EXPECT_EQ(report.outcome, VerifyOutcome::Failed);
        EXPECT_EQ(report.reason, test.reason);
        EXPECT_TRUE(report.warnings.empty());
    }
}

TEST(VerifyProgram, ATakenBranchsDummyReadsOfIoCountAsAccesses)
{
    // The stub puts a BNE at `branch` that goes back to BF83, where a JMP to
    // the entry stands, and jumps to it; Z is clear, so the branch is taken.
    const auto stub = [](std::uint16_t branch, std::uint8_t offset) {
        return Bytes{0xA9, offset} + sta(static_cast<std::uint16_t>(branch + 1)) + Bytes{0xA9, 0xD0} + sta(branch) +
               Bytes{0xA9, low(kLoad)} + sta(0xBF84) + Bytes{0xA9, high(kLoad)} + sta(0xBF85) + Bytes{0xA9, 0x4C} +
               sta(0xBF83) + jmp(branch);
    };
    // From BFFE it reads C000, the byte after it, then C083, BF83's low
    // byte in that page: the language card's switch.
    const VerifyReport from_the_top = verify(stub_program(stub(0xBFFE, 0x83)), {});
    EXPECT_EQ(from_the_top.outcome, VerifyOutcome::Failed);
    EXPECT_EQ(from_the_top.reason,
              "the unpacker read from I/O at C000 (instruction at BFFE); 2 accesses to C000-FFFF in all");
    // From BFFC it reads BFFE, a byte of RAM.
    const VerifyReport below = verify(stub_program(stub(0xBFFC, 0x85)), {});
    EXPECT_EQ(below.outcome, VerifyOutcome::Verified);
    EXPECT_EQ(below.reason, "");
}

TEST(VerifyProgram, HazardComesBeforeMismatch)
{
    const VerifyReport report = verify(stub_program(sta(0xC0FF) + jmp(kLoad)), test_image(4));
    EXPECT_EQ(report.reason, "the unpacker wrote to I/O at C0FF (instruction at 080D); 1 access to C000-FFFF in all");
}

TEST(VerifyProgram, ProgramWhoseFirstLineIsNoCallFails)
{
    const std::string not_patched = "the first BASIC line does not begin with CALL";
    const Bytes sys_line = {0x0B, 0x08, 0x0A, 0x00, 0x9E, '2', '0', '6', '1', 0x00, 0x00, 0x00};
    const std::vector<Bytes> programs = {sys_line + jmp(kLoad), {}, {0x0B, 0x08, 0x0A, 0x00}};
    for (const Bytes& program : programs) {
        SCOPED_TRACE(program.size());
        const VerifyReport report = verify(program, {});
        EXPECT_EQ(report.outcome, VerifyOutcome::Failed);
        EXPECT_EQ(report.reason, not_patched);
        EXPECT_EQ(report.cycles, 0u);
        EXPECT_TRUE(report.warnings.empty());
    }
}

// A first line the check refuses as it reads it, before any run.
struct LineCase {
    Bytes program;
    std::string reason;
};

void expect_refused_without_a_run(const std::vector<LineCase>& cases)
{
    for (const LineCase& test : cases) {
        SCOPED_TRACE(test.reason);
        const VerifyReport report = verify(test.program, {});
        EXPECT_EQ(report.outcome, VerifyOutcome::Failed);
        EXPECT_EQ(report.reason, test.reason);
        EXPECT_EQ(report.cycles, 0u);
        EXPECT_TRUE(report.warnings.empty());
    }
}

TEST(VerifyProgram, ProgramWithoutACallAddressThatCanRunFails)
{
    const std::string no_address = "the BASIC line has no address after CALL";
    using Case = LineCase;
    const std::vector<Case> cases = {
        {{0x0B, 0x08, 0x0A, 0x00, 0x8C}, no_address},  // a 7-byte cruncher output ending in the token
        {basic_program("", jmp(kLoad)), no_address},
        {basic_program("  ", jmp(kLoad)), no_address},
        {basic_program("\xC9", jmp(kLoad)), no_address},
        {basic_program("\xC8 ", jmp(kLoad)), no_address},
        {basic_program("\xC9\xC9"
                       "2061",
                       jmp(kLoad)),
         no_address},
        {basic_program(":2061", jmp(kLoad)), no_address},
        {basic_program("65536", jmp(kLoad)), "the CALL address 65536 is out of range"},
        {basic_program("99999", jmp(kLoad)), "the CALL address 99999 is out of range"},
        {basic_program("\xC9"
                       "65536",
                       jmp(kLoad)),
         "the CALL address -65536 is out of range"},
        {basic_program(" 7 0 000", jmp(kLoad)), "the CALL address 70000 is out of range"},
        {basic_program("00065536", jmp(kLoad)), "the CALL address 00065536 is out of range"},
        {basic_program("123456789012345678901234567890", jmp(kLoad)),
         "the CALL address 123456789012345678901234567890 is out of range"},
    };
    expect_refused_without_a_run(cases);
}

TEST(VerifyProgram, CallAddressIsReadAsApplesoftReadsIt)
{
    // Past the line, RAM holds 00, so where the CALL lands shows in the BRK;
    // outside 0801-BFFF it is not run at all.
    const auto outside = [](const std::string& written, const std::string& address) {
        return "the CALL address " + written + " (" + address + ") is outside 0801-BFFF, where the program is";
    };
    struct Case {
        std::string call_text;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"2400", "the unpacker hit BRK at 0960 before reaching 0C00"},
        {"0002400", "the unpacker hit BRK at 0960 before reaching 0C00"},
        {" 2 4 0 1", "the unpacker hit BRK at 0961 before reaching 0C00"},
        {"2402:", "the unpacker hit BRK at 0962 before reaching 0C00"},
        {"\xC9"
         "63134",
         "the unpacker hit BRK at 0962 before reaching 0C00"},  // the minus token
        {" \xC9 6 3 1 3 3", "the unpacker hit BRK at 0963 before reaching 0C00"},
        {"\xC8"
         "2404",
         "the unpacker hit BRK at 0964 before reaching 0C00"},  // the plus token
        {"49151", "the unpacker hit BRK at BFFF before reaching 0C00"},
        {"\xC9"
         "16385",
         "the unpacker hit BRK at BFFF before reaching 0C00"},
        {"2048", outside("2048", "0800")},
        {"\xC8"
         "768",
         outside("+768", "0300")},
        {"\xC9"
         "65535",
         outside("-65535", "0001")},
        {"0", outside("0", "0000")},
        {"\xC9"
         "0",
         outside("-0", "0000")},
        {"768", outside("768", "0300")},
        {"\xC9"
         "151",
         outside("-151", "FF69")},
        {"\xC9"
         "16384",
         outside("-16384", "C000")},
        {"49152", outside("49152", "C000")},
        {"53248", outside("53248", "D000")},
        {"65535", outside("65535", "FFFF")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.call_text);
        const VerifyReport report = verify(basic_program(test.call_text, {}), {});
        EXPECT_EQ(report.outcome, VerifyOutcome::Failed);
        EXPECT_EQ(report.reason, test.reason);
    }
}

TEST(VerifyProgram, PlainMinusBeforeTheAddressIsNoSign)
{
    // Applesoft's expression reader takes only its minus token as a sign: a
    // 2D there is a syntax error.
    const auto plain = [](const std::string& address) {
        return "the CALL line holds 2D at " + address + ", which Applesoft does not read as minus (its token is C9)";
    };
    using Case = LineCase;
    const std::vector<Case> cases = {
        {basic_program("-2061", jmp(kLoad)), plain("0806")},
        {basic_program("-63475", jmp(kLoad)), plain("0806")},
        {basic_program("  -151", jmp(kLoad)), plain("0808")},
        {basic_program("-", jmp(kLoad)), plain("0806")},
    };
    expect_refused_without_a_run(cases);
}

TEST(VerifyProgram, FirstLineWhoseLinksHighByteIs00EndsTheProgram)
{
    // RUN takes a link with the high byte 00 for the end of the program,
    // whatever its low byte; any other link is not followed.
    const auto ends = [](const std::string& link) {
        return "the first BASIC line's link (" + link + ") has the high byte 00, which ends the program before it runs";
    };
    Bytes program = stub_program(jmp(kLoad));
    using Case = LineCase;
    std::vector<Case> cases;
    const std::vector<std::pair<std::uint8_t, std::string>> links = {{0x00, "0000"}, {0x05, "0005"}, {0x0B, "000B"}};
    for (const auto& link : links) {
        Bytes ended = program;
        ended[0] = link.first;
        ended[1] = 0x00;
        cases.push_back({ended, ends(link.second)});
    }
    // Before the line's own faults: its link 080C becomes 000C.
    Bytes ended_with_minus = basic_program("-2061", jmp(kLoad));
    ended_with_minus[1] = 0x00;
    cases.push_back({ended_with_minus, ends("000C")});
    expect_refused_without_a_run(cases);
    for (const int high_byte : {0x01, 0x08, 0xFF}) {
        SCOPED_TRACE(high_byte);
        Bytes runs = program;
        runs[1] = static_cast<std::uint8_t>(high_byte);
        EXPECT_EQ(verify(runs, {}).outcome, VerifyOutcome::Verified);
    }
}

TEST(VerifyProgram, CallAddressMustEndItsStatement)
{
    // Applesoft evaluates the rest of the statement with the digits: CALL
    // 2061+20 jumps to 2081. Only a colon or the line's 00 may follow.
    const auto followed = [](const std::string& written) {
        return "the CALL address " + written +
               " is followed by more than the end of its statement, which Applesoft would evaluate as part of it";
    };
    using Case = LineCase;
    const std::vector<Case> cases = {
        {basic_program("2061+20", jmp(kLoad)), followed("2061")},
        {basic_program("2061 + 20", jmp(kLoad)), followed("2061")},
        {basic_program("2061-1", jmp(kLoad)), followed("2061")},
        {basic_program("2061\xC9"
                       "1",
                       jmp(kLoad)),
         followed("2061")},  // the minus token
        {basic_program("\xC9"
                       "63475*1",
                       jmp(kLoad)),
         followed("-63475")},
        {basic_program("2061X", jmp(kLoad)), followed("2061")},
        {basic_program("2061,1", jmp(kLoad)), followed("2061")},
        // The program's data ends after the digits: the line has no 00.
        {{0x0B, 0x08, 0x0A, 0x00, 0x8C, '2', '0', '6', '1'}, followed("2061")},
        {{0x0B, 0x08, 0x0A, 0x00, 0x8C, '2', '0', '6', '1', ' '}, followed("2061")},
        // The line's other checks come first.
        {basic_program("768+1293", jmp(kLoad)),
         "the CALL address 768 (0300) is outside 0801-BFFF, where the program is"},
        {basic_program("70000-67939", jmp(kLoad)), "the CALL address 70000 is out of range"},
    };
    expect_refused_without_a_run(cases);
    // Spaces before the end of the statement are skipped; each line puts
    // the stub at the address it gives.
    for (const char* call_text : {"2063  ", "2063 :", "2064: ?"}) {
        SCOPED_TRACE(call_text);
        const VerifyReport report = verify(basic_program(call_text, jmp(kLoad)), {});
        EXPECT_EQ(report.outcome, VerifyOutcome::Verified);
        EXPECT_EQ(report.reason, "");
    }
}

TEST(VerifyProgram, ProgramMustFitBelowC000)
{
    const Bytes image = test_image(16);
    const Bytes stub = copying_program(image, 0x0400, 0x0400);

    const VerifyReport too_long = verify(padded(stub, 0xC000 - 0x0801 + 1), image, 0x0400, 0x0400);
    EXPECT_EQ(too_long.outcome, VerifyOutcome::Failed);
    EXPECT_EQ(too_long.reason, "the program of 47104 bytes does not fit in memory below C000");
    EXPECT_TRUE(too_long.warnings.empty());

    const VerifyReport longest = verify(padded(stub, 0xC000 - 0x0801), image, 0x0400, 0x0400);
    EXPECT_EQ(longest.outcome, VerifyOutcome::Verified);
    EXPECT_EQ(longest.reason, "");
}

TEST(VerifyProgram, ProgramTooLongForBasicSystemIsWarnedAbout)
{
    const std::string warning =
        "the program of 36352 bytes will not load under BASIC.SYSTEM, whose HIMEM is 9600 (at most 36351 bytes)";
    const Bytes image = test_image(16);
    const Bytes stub = copying_program(image, 0xA000, 0xA000);

    EXPECT_TRUE(verify(padded(stub, 36351), image, 0xA000, 0xA000).warnings.empty());

    const VerifyReport report = verify(padded(stub, 36352), image, 0xA000, 0xA000);
    EXPECT_EQ(report.outcome, VerifyOutcome::Verified);
    EXPECT_EQ(report.warnings, std::vector<std::string>{warning});
}

TEST(VerifyProgram, WritesToThePage3VectorsAndTheGlobalPageAreWarnedAboutOnce)
{
    const std::string vectors = "the unpacker wrote to the page-3 vectors at ";
    const std::string global_page = "the unpacker wrote to the ProDOS global page at ";
    struct Case {
        std::uint16_t load;
        Bytes extra;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {kLoad, sta(0x03F2) + sta(0x03F5) + sta(0x03F2), {vectors + "03F2"}},
        {kLoad, sta(0x03D0), {vectors + "03D0"}},
        {kLoad, sta(0x03FF), {vectors + "03FF"}},
        {kLoad, sta(0x03CF) + sta(0x0BF8), {}},
        {kLoad, sta(0xBF00) + sta(0xBF58), {global_page + "BF00"}},
        {kLoad, sta(0xBFFF), {global_page + "BFFF"}},
        {kLoad, sta(0xBF10) + sta(0x03E0) + sta(0xBF00), {vectors + "03E0", global_page + "BF10"}},
        // The image's own bytes may lie there. After the copy, A holds the
        // image's last byte, so storing it there keeps the image whole.
        {0x03F0, sta(0x03FF), {}},
        {0x03F0, sta(0x03EF) + sta(0x03FF), {vectors + "03EF"}},
        {0xBF00, sta(0xBF0F), {}},
        {0xBEF8, sta(0xBF07) + sta(0xBF08), {global_page + "BF08"}},
    };
    const Bytes image = test_image(16);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.warnings.empty() ? "none" : test.warnings.front());
        const VerifyReport report =
            verify(copying_program(image, test.load, test.load, test.extra), image, test.load, test.load);
        EXPECT_EQ(report.outcome, VerifyOutcome::Verified);
        EXPECT_EQ(report.warnings, test.warnings);
    }
}

TEST(VerifyProgram, WritesOutsideTheImageAndTheWorkRamAreHeldAgainstTheUnpacker)
{
    const Bytes image = test_image(16);  // at 0C00-0C0F
    // The program: the line (12 bytes), the copy loop (13), the extra, the
    // JMP (3), then the image, whose last byte A holds after the copy.
    const auto program_end = [](const Bytes& extra) {
        return static_cast<std::uint16_t>(0x0801 + 12 + 13 + extra.size() + 3 + 16 - 1);
    };
    const Bytes own_ends = sta(0x0801) + sta(0x0832);
    ASSERT_EQ(program_end(own_ends), 0x0832);
    ASSERT_EQ(program_end(Bytes(12)), 0x0838);  // so 0839 is past it, in "below the image"
    const std::string past = "the unpacker also wrote ";
    struct Case {
        const char* name;
        Bytes extra;
        VerifyOutcome outcome;
        std::string reason;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"work RAM",
         sta(0x0000) + sta(0x00FF) + sta(0x0100) + sta(0x01FF) + sta(0x0200) + sta(0x03CF),
         VerifyOutcome::Verified,
         "",
         {}},
        {"the 8 bytes below the image", sta(0x0BF8) + sta(0x0BFF), VerifyOutcome::Verified, "", {}},
        {"the program's own first and last bytes", own_ends, VerifyOutcome::Verified, "", {}},
        {"just past the image",
         sta(0x0C10),
         VerifyOutcome::Failed,
         "the unpacker also wrote 1 byte at 0C10 past the image",
         {}},
        {"past the image, each byte counted once",
         sta(0x0C11) + sta(0x0C10) + sta(0x0C20) + sta(0x0C11),
         VerifyOutcome::Failed,
         "the unpacker also wrote 3 bytes at 0C10-0C11, 0C20 past the image",
         {}},
        {"up to the global page",
         sta(0xBEFF) + sta(0xBF00),
         VerifyOutcome::Failed,
         "the unpacker also wrote 1 byte at BEFF past the image",
         {"the unpacker wrote to the ProDOS global page at BF00"}},
        {"below the image",
         sta(0x0BF7) + sta(0x0400) + sta(0x0401) + sta(0x0839),
         VerifyOutcome::Verified,
         "",
         {"the unpacker also wrote 4 bytes at 0400-0401, 0839, 0BF7 below the image"}},
        {"below and past",
         sta(0x0400) + sta(0x03F2) + sta(0x0C10),
         VerifyOutcome::Failed,
         "the unpacker also wrote 1 byte at 0C10 past the image",
         {"the unpacker wrote to the page-3 vectors at 03F2",
          "the unpacker also wrote 1 byte at 0400 below the image"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const VerifyReport report = verify(copying_program(image, kLoad, kLoad, test.extra), image);
        EXPECT_EQ(report.outcome, test.outcome);
        EXPECT_EQ(report.reason, test.reason);
        EXPECT_EQ(report.warnings, test.warnings);
    }
    // A hazard or a wrong image is said first.
    const VerifyReport short_one = verify(copying_program(image, kLoad, kLoad, sta(0x0C10), 15), image);
    EXPECT_EQ(short_one.reason,
              "1 of 16 unpacked bytes differ from the image, the first at 0C0F (expected 56, found 00)");
    // Runs of bytes past the eighth are counted, not listed.
    Bytes scattered;
    for (std::uint16_t address = 0x0400; address < 0x0400 + 20; address += 2) {
        scattered = scattered + sta(address);
    }
    EXPECT_EQ(verify(copying_program(image, kLoad, kLoad, scattered), image).warnings,
              std::vector<std::string>{"the unpacker also wrote 10 bytes at 0400, 0402, 0404, 0406, 0408, 040A, "
                                       "040C, 040E and 2 more ranges below the image"});
}

TEST(VerifyProgram, WatchedWriteIsWarnedAboutFromWhicheverRunMadeIt)
{
    // LDX 3000, which holds 00 in the first run only, then a branch over a
    // STA: BEQ makes the write in the second run, BNE in the first.
    struct Case {
        std::uint8_t branch;
        std::uint16_t written;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {0xF0, 0x03F0, "the unpacker wrote to the page-3 vectors at 03F0"},
        {0xD0, 0x03D1, "the unpacker wrote to the page-3 vectors at 03D1"},
        {0xF0, 0x0036, "the unpacker wrote to the output and input hooks (CSW, KSW) at 0036"},
        {0xD0, 0x0400, "the unpacker also wrote 1 byte at 0400 below the image"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.warning);
        const Bytes stub = Bytes{0xAE, 0x00, 0x30, test.branch, 0x03} + sta(test.written) + jmp(kLoad);
        const VerifyReport report = verify(stub_program(stub), {});
        EXPECT_EQ(report.outcome, VerifyOutcome::Verified);
        EXPECT_EQ(report.warnings, std::vector<std::string>{test.warning});
    }
}

TEST(VerifyProgram, WritesToTheZeroPagesTextHooksAreWarnedAboutOncePerGroup)
{
    const auto wrote = [](const std::string& what) { return "the unpacker wrote to " + what; };
    struct Case {
        Bytes extra;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {sta(0x0023) + sta(0x0020), {wrote("the text window at 0020")}},
        {sta(0x0025), {wrote("the cursor (CH, CV) at 0025")}},
        {sta(0x0024) + sta(0x0025), {wrote("the cursor (CH, CV) at 0024")}},
        {sta(0x0029), {wrote("the text line's base (BASL, BASH) at 0029")}},
        {sta(0x0032), {wrote("the text mode (INVFLG) at 0032")}},
        {sta(0x0039) + sta(0x0038) + sta(0x0037), {wrote("the output and input hooks (CSW, KSW) at 0037")}},
        // In address order, each group once, before the page-3 vectors.
        {sta(0x03F2) + sta(0x0036) + sta(0x0032) + sta(0x0028) + sta(0x0024) + sta(0x0021),
         {wrote("the text window at 0021"), wrote("the cursor (CH, CV) at 0024"),
          wrote("the text line's base (BASL, BASH) at 0028"), wrote("the text mode (INVFLG) at 0032"),
          wrote("the output and input hooks (CSW, KSW) at 0036"), wrote("the page-3 vectors at 03F2")}},
        // Their neighbours are work RAM.
        {sta(0x001F) + sta(0x0026) + sta(0x0027) + sta(0x002A) + sta(0x0031) + sta(0x0033) + sta(0x0035) + sta(0x003A),
         {}},
    };
    const Bytes image = test_image(16);
    for (const Case& test : cases) {
        const VerifyReport report = verify(copying_program(image, kLoad, kLoad, test.extra), image);
        EXPECT_EQ(report.outcome, VerifyOutcome::Verified);
        EXPECT_EQ(report.warnings, test.warnings);
    }
}

TEST(VerifyProgram, WarningsComeInOrderAndAlsoWithAFailureAfterTheEntry)
{
    const Bytes image = test_image(16);
    const Bytes extra = sta(0xBF00) + sta(0x03F2);
    const std::vector<std::string> all = {
        "the program of 40000 bytes will not load under BASIC.SYSTEM, whose HIMEM is 9600 (at most 36351 bytes)",
        "the unpacker wrote to the page-3 vectors at 03F2",
        "the unpacker wrote to the ProDOS global page at BF00",
    };
    const Bytes program = padded(copying_program(image, 0xB000, 0xB000, extra), 40000);
    const VerifyReport verified = verify(program, image, 0xB000, 0xB000);
    EXPECT_EQ(verified.outcome, VerifyOutcome::Verified);
    EXPECT_EQ(verified.warnings, all);

    const VerifyReport hazard = verify(copying_program(image, kLoad, kLoad, sta(0x03F2) + sta(0xC000)), image);
    EXPECT_EQ(hazard.outcome, VerifyOutcome::Failed);
    EXPECT_EQ(hazard.warnings, std::vector<std::string>{all[1]});

    const VerifyReport mismatch = verify(copying_program(image, kLoad, kLoad, sta(0x03F2), 15), image);
    EXPECT_EQ(mismatch.outcome, VerifyOutcome::Failed);
    EXPECT_EQ(mismatch.warnings, std::vector<std::string>{all[1]});

    // Not known when the run never reached the entry.
    const VerifyReport stopped = verify(padded(stub_program(sta(0x03F2) + Bytes{0x00}), 40000), image);
    EXPECT_EQ(stopped.outcome, VerifyOutcome::Failed);
    EXPECT_TRUE(stopped.warnings.empty());
}

}  // namespace
