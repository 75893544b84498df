// Naming the right load address.
//
// Each candidate starts from the machine that the unpacker left at the
// entry: the cruncher's program at 0801 as it left it, its zero page, the
// registers and the stack, and whatever else the machine had set. The image
// is then moved from the named address to the candidate (the bytes it
// covered at the named address and no longer covers hold 00, set by no
// one), and the PC set to the candidate's entry; the follow runs from there
// with its smaller budget.
//
// A candidate fits when the program, so placed, runs as a program does (see
// candidate_fits). One fit is named; with two or more the image alone cannot
// tell which was meant (a program that does not care where it runs fits
// everywhere), and none is named. Once a second fit is found the search
// stops.
#include "apple2/suggest_load_address.h"

#include <algorithm>
#include <memory>

#include "apple2/apple2_facts.h"
#include "apple2/text.h"
#include "texts/fill.h"
#include "texts/message_catalogue.h"

namespace apple2 {

namespace {

// How far a user's count of a header or a JMP is off, and a page.
constexpr int kNearOffsets[] = {1, -1, 2, -2, 3, -3, 0x100, -0x100};
// Where Apple II programs commonly load: BIN programs at 0800, cc65's at
// 0803, SYSTEM programs at 2000, and the hi-res pages' neighbours.
constexpr std::uint16_t kCommonAddresses[] = {0x0800, 0x0803, 0x2000, 0x4000, 0x6000};
constexpr unsigned kHighestTailAddress = kIoStart - 1;

// The least of the calls that the model makes for the program, and of its
// own instructions unless it ran the whole budget, in a candidate's follow
// for it to fit.
constexpr std::uint64_t kFitInstructions = 100;
constexpr std::uint64_t kFitCalls = 1;

void add_candidate(std::vector<std::uint16_t>& candidates, std::uint16_t named, long address)
{
    if (address < 0 || address > static_cast<long>(kHighestTailAddress) || address == named) {
        return;
    }
    const auto value = static_cast<std::uint16_t>(address);
    if (std::find(candidates.begin(), candidates.end(), value) == candidates.end()) {
        candidates.push_back(value);
    }
}

}  // namespace

std::vector<std::uint16_t> candidate_load_addresses(std::uint16_t named)
{
    std::vector<std::uint16_t> candidates;
    for (const int offset : kNearOffsets) {
        add_candidate(candidates, named, static_cast<long>(named) + offset);
    }
    for (const std::uint16_t address : kCommonAddresses) {
        add_candidate(candidates, named, address);
    }
    for (unsigned shift = 12;; shift -= 4) {
        for (unsigned digit = 0; digit < 16; ++digit) {
            const unsigned changed = (named & ~(0xFu << shift)) | digit << shift;
            add_candidate(candidates, named, static_cast<long>(changed));
        }
        if (shift == 0) {
            break;
        }
    }
    return candidates;
}

bool warning_suggests_other_address(const FollowReport& follow)
{
    return follow.end == FollowEnd::NotLoaded || follow.end == FollowEnd::Brk || follow.end == FollowEnd::Undefined;
}

bool candidate_fits(const FollowReport& follow, std::uint64_t limit)
{
    if (!follow.warning.empty() || follow.end == FollowEnd::EntryBrk || follow.modelled_calls < kFitCalls) {
        return false;
    }
    return follow.own_instructions >= kFitInstructions ||
           (follow.end == FollowEnd::Limit && follow.instructions >= limit);
}

std::optional<std::uint16_t> suggest_load_address(const MachineAtEntry& at_entry,
                                                  const std::vector<CandidatePlacement>& candidates,
                                                  std::uint64_t limit)
{
    if (!at_entry.memory) {
        return std::nullopt;
    }
    std::optional<std::uint16_t> fit;
    MachineAtEntry machine;
    machine.memory = std::make_unique<MemoryMap>(*at_entry.memory);
    for (const CandidatePlacement& candidate : candidates) {
        if (candidate.image_length == 0 ||
            static_cast<unsigned long>(candidate.load_address) + candidate.image_length > kIoStart) {
            continue;
        }
        *machine.memory = *at_entry.memory;
        machine.memory->move_image(candidate.image, candidate.load_address, candidate.image_length);
        machine.cpu = at_entry.cpu;
        machine.cpu.pc = candidate.start_address;
        machine.return_address_at = at_entry.return_address_at;
        if (!candidate_fits(follow_program(machine, limit), limit)) {
            continue;
        }
        if (fit) {
            return std::nullopt;
        }
        fit = candidate.tail_address;
    }
    return fit;
}

std::string warning_with_suggestion(const std::string& warning, std::uint16_t tail_address,
                                    const std::string& type_digits)
{
    const std::string address = hex4(tail_address);
    const std::size_t question = warning.rfind("; ");
    return texts::fill(texts::kFollowRunsAt, {warning.substr(0, question), address, type_digits, address});
}

}  // namespace apple2
