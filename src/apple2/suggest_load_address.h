// Naming the right load address: when the follow past the entry warns that
// the program ran where nothing was loaded, reached BRK or an opcode it
// should not, the image is tried at the other load addresses a user may have
// meant, each on a fresh model, and when exactly one of them runs without
// the fault, the warning names it.
#ifndef TAILPACK_APPLE2_SUGGEST_LOAD_ADDRESS_H
#define TAILPACK_APPLE2_SUGGEST_LOAD_ADDRESS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "apple2/follow_program.h"
#include "apple2/machine_at_entry.h"

namespace apple2 {

// The follow's budget at each candidate: a fifth of the program's own. About
// 75 candidates make some 15 million instructions at most.
constexpr std::uint64_t kCandidateFollowLimit = 200'000;

// The load addresses a user may have typed for `named`, the tail's, in the
// order they are tried: named +-1, 2 and 3 and +-100 (a header or a JMP
// counted in or out, a page off); 0800, 0803, 2000, 4000 and 6000 (where
// BIN, cc65 and SYSTEM programs load); named with any one of its four
// hexadecimal digits changed. Each once, never `named` itself, and only
// addresses that a tail can give (up to BFFF).
std::vector<std::uint16_t> candidate_load_addresses(std::uint16_t named);

// The image as tailpack would place it had the tail named `tail_address`:
// its staged bytes (kept by the caller), where they go and the entry.
struct CandidatePlacement {
    std::uint16_t tail_address = 0;
    const std::uint8_t* image = nullptr;
    std::size_t image_length = 0;
    std::uint16_t load_address = 0;
    std::uint16_t start_address = 0;
};

// Whether the follow's warning is one that a wrong load address explains,
// after which the other addresses are worth trying.
bool warning_suggests_other_address(const FollowReport& follow);

// Whether a candidate's follow shows a program that runs there: no
// warning, at least one call that the model carries out for it (output,
// ProDOS), and either at least 100 of its own instructions or the whole
// budget run. A program that runs the budget out without a call shows
// nothing: a wrong address often loops in the start-up's clearing of memory
// with garbage for its bounds. A quiet stop alone, at the keyboard, the
// language card or slot I/O, shows nothing either.
bool candidate_fits(const FollowReport& follow, std::uint64_t limit);

// The one candidate at which the program runs, each followed for `limit`
// instructions from a fresh copy of `at_entry` (the machine as the unpacker
// left it at the entry, before the follow changed it) with the image moved
// to the candidate and the PC at its entry; nothing when none or more than
// one fits. Candidates whose image would end past BFFF are not tried.
std::optional<std::uint16_t> suggest_load_address(const MachineAtEntry& at_entry,
                                                  const std::vector<CandidatePlacement>& candidates,
                                                  std::uint64_t limit = kCandidateFollowLimit);

// The follow's warning with its closing question (the part from its last
// "; ") replaced by the suggestion: "...; it runs without this at 0803: is
// its tail #060803?", with the type digits as the user typed them.
std::string warning_with_suggestion(const std::string& warning, std::uint16_t tail_address,
                                    const std::string& type_digits);

}  // namespace apple2

#endif
