// Proof that a converted program runs: the cruncher's self-extracting stub is
// run on a model of the Apple II's memory map, as Applesoft's CALL would run
// it, and the unpacked bytes are compared with the staged image.
#ifndef TAILPACK_APPLE2_VERIFY_PROGRAM_H
#define TAILPACK_APPLE2_VERIFY_PROGRAM_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace apple2 {

struct MachineAtEntry;  // machine_at_entry.h

// About ten times the instructions that the slowest cruncher build needs to
// unpack a 48 KB image.
constexpr std::uint64_t kDefaultStepLimit = 25'000'000;

struct VerifyRequest {
    const std::uint8_t* program = nullptr;  // Applesoft program bytes, loaded at 0801
    std::size_t program_length = 0;
    const std::uint8_t* image = nullptr;  // the staged image the stub must rebuild
    std::size_t image_length = 0;
    std::uint16_t load_address = 0;   // where the image belongs
    std::uint16_t start_address = 0;  // where the unpacked program is entered
    std::uint64_t step_limit = kDefaultStepLimit;
    // Hand back the machine as the first run left it at the entry, when the
    // check passes, for following the program past it (follow_program.h).
    bool keep_machine = false;
};

// What the check can find: a program that the line can run has its
// unpacker run; one that it cannot, or whose first line is no CALL at all,
// fails without a run.
enum class VerifyOutcome {
    Verified,  // entered at start_address with the image in place in both runs, no I/O or ROM
               // touched, no RAM past the image written outside the unpacker's work RAM
    Failed,    // reason says what went wrong and where, also when the first line has no CALL
               // whose address can run the unpacker
};

struct VerifyReport {
    VerifyOutcome outcome = VerifyOutcome::Failed;
    std::string reason;                 // one line without prefix or newline
    std::uint64_t cycles = 0;           // of the first run
    std::uint64_t instructions = 0;     // of the first run
    unsigned runs = 0;                  // 2, or 1 when the first failed, 3 when the second did
    std::vector<std::string> warnings;  // each one line without "WARNING: " or newline
    // When Failed: the lines, each without newline, that name the image's
    // bytes the unpacker used as its own work RAM (unpacker_clash.h).
    std::vector<std::string> clash_lines;
    // With keep_machine, when Verified: the machine at the entry.
    std::shared_ptr<MachineAtEntry> machine;
};

VerifyReport verify_program(const VerifyRequest& request);

}  // namespace apple2

#endif
