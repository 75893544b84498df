// The stand-in cruncher's program (tests/standin) as the check sees it: its
// start-up reads zero page 8A and A8 before it writes them, as the real
// unpackers' does, so the check cannot decide in one run on its outputs and
// makes the second, as on real ones.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "apple2/verify_program.h"
#include "apple2/verify_request.h"
#include "standin/standin.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Cycles of the stub's head, the same for every image: four LDA # / STA zp
// pairs; the table: LDA #0, LDX #156, 156 turns of STA abs,X / DEX / BNE
// (the last BNE not taken), two LDA # / STA abs pairs; LDX #63, 64 turns of
// LDA abs,X / STA abs,X / DEX / BPL (the last BPL not taken), JMP $00FD.
constexpr std::uint64_t kHeadCycles =
    4 * (2 + 3) + 2 + 2 + 156 * (5 + 2 + 3) - 1 + 2 * (2 + 4) + 2 + 64 * (4 + 5 + 2 + 3) - 1 + 3;
// The loop's start-up: LDA zp / STA zp for 8A and for A8.
constexpr std::uint64_t kStartupCycles = 2 * (3 + 3);

TEST(StandInProgram, ReadsZeroPageThatNobodySetSoTheCheckMakesBothRuns)
{
    struct Case {
        const char* name;
        std::uint16_t load;
        std::uint64_t loop_cycles;  // after the start-up, to the JMP to the entry included
    };
    const std::vector<Case> cases = {
        // LDY #0, LDA #0, STA zp, BEQ taken; LDX #64, BEQ not taken; 64
        // turns of LDA (zp),Y / STA (zp),Y / INY / DEX / BNE; JMP (abs).
        {"moved upwards", 0x0800, 2 + 2 + 3 + 3 + 2 + 2 + 64 * (5 + 6 + 2 + 2 + 3) - 1 + 5},
        // LDY #64, BEQ not taken; 64 turns of DEY / LDA (zp),Y / STA (zp),Y /
        // CPY #0 / BNE; LDA #0, STA zp, BEQ taken; JMP (abs).
        {"moved downwards", 0x0C00, 2 + 2 + 64 * (2 + 5 + 6 + 2 + 3) - 1 + 2 + 3 + 3 + 5},
    };
    const Bytes image(64, 0x60);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Bytes program = standin::converted_program(test.load, test.load, image);
        const apple2::VerifyReport report =
            apple2::verify_program(verify_request(program, image, test.load, test.load));
        EXPECT_EQ(report.outcome, apple2::VerifyOutcome::Verified);
        EXPECT_EQ(report.reason, "");
        EXPECT_EQ(report.runs, 2u);
        EXPECT_EQ(report.cycles, kHeadCycles + kStartupCycles + test.loop_cycles);
    }
}

}  // namespace
