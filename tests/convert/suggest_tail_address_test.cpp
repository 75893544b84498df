// The addresses tried after a warning of the follow, and the file read at
// each as tailpack would read it had its tail named that address.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "apple2/suggest_load_address.h"
#include "convert/suggest_tail_address.h"
#include "fixtures/cc65_apple_single.h"

namespace tailpack {
namespace {

TEST(CandidateAddresses, TheSlipsAUserMakesEachOnceAndOnlyWhereATailCanLoad)
{
    // Written out for 0800: the shifts, a page each way, where programs
    // load, then each digit changed, in that order.
    const std::vector<std::uint16_t> for_0800 = {
        0x0801, 0x07FF, 0x0802, 0x07FE, 0x0803, 0x07FD, 0x0900, 0x0700, 0x2000, 0x4000, 0x6000, 0x1800, 0x2800,
        0x3800, 0x4800, 0x5800, 0x6800, 0x7800, 0x8800, 0x9800, 0xA800, 0xB800, 0x0000, 0x0100, 0x0200, 0x0300,
        0x0400, 0x0500, 0x0600, 0x0A00, 0x0B00, 0x0C00, 0x0D00, 0x0E00, 0x0F00, 0x0810, 0x0820, 0x0830, 0x0840,
        0x0850, 0x0860, 0x0870, 0x0880, 0x0890, 0x08A0, 0x08B0, 0x08C0, 0x08D0, 0x08E0, 0x08F0, 0x0804, 0x0805,
        0x0806, 0x0807, 0x0808, 0x0809, 0x080A, 0x080B, 0x080C, 0x080D, 0x080E, 0x080F};
    EXPECT_EQ(apple2::candidate_load_addresses(0x0800), for_0800);
    // At the ends of RAM nothing below 0000 or above BFFF.
    struct Case {
        std::uint16_t named;
        std::vector<std::uint16_t> absent;
        std::vector<std::uint16_t> present;
    };
    const std::vector<Case> cases = {
        {0x0001, {0x0001}, {0x0000, 0x0002, 0x0003, 0x0004, 0x0101, 0x0800, 0xB001}},
        {0xBFFF, {0xBFFF, 0xCFFF, 0xFFFF}, {0xBFFE, 0xBFFC, 0xBEFF, 0x0FFF, 0xAFFF, 0x0803}},
        {0x2000, {0x2000}, {0x1FFD, 0x2003, 0x2100, 0x1F00, 0x0800, 0x0803, 0x4000, 0x6000, 0xB000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        const std::vector<std::uint16_t> candidates = apple2::candidate_load_addresses(c.named);
        EXPECT_EQ(std::set<std::uint16_t>(candidates.begin(), candidates.end()).size(), candidates.size());
        for (const std::uint16_t address : candidates) {
            EXPECT_LE(address, 0xBFFF);
        }
        for (const std::uint16_t address : c.absent) {
            EXPECT_EQ(std::count(candidates.begin(), candidates.end(), address), 0) << address;
        }
        for (const std::uint16_t address : c.present) {
            EXPECT_EQ(std::count(candidates.begin(), candidates.end(), address), 1) << address;
        }
    }
}

// What candidate_images gives for one address: the staged bytes, where
// they go and the entry; absent when the address is not tried.
struct Placed {
    std::vector<std::uint8_t> bytes;
    std::uint16_t load_address;
    std::uint16_t start_address;
};

const apple2::CandidatePlacement* at(const CandidateImages& candidates, std::uint16_t address)
{
    for (const apple2::CandidatePlacement& placement : candidates.placements) {
        if (placement.tail_address == address) {
            return &placement;
        }
    }
    return nullptr;
}

NamedSource named(std::vector<std::uint8_t> file, std::uint16_t address, bool jump_option = false)
{
    NamedSource source;
    source.file = std::move(file);
    source.path = "A";
    source.tail_address = address;
    source.tail_type = "06";
    source.jump_option = jump_option;
    return source;
}

TEST(CandidateImages, TheFileIsReadAtEachAddressAsTailpackWouldReadIt)
{
    const std::vector<std::uint8_t> program = {0xA9, 0xC1, 0x60};
    const std::vector<std::uint8_t> dos33 = {0x03, 0x08, 0x03, 0x00, 0xA9, 0xC1, 0x60};
    const std::vector<std::uint8_t> jumps = {0x4C, 0x34, 0x12, 0xA9, 0xC1, 0x60};
    struct Case {
        const char* name;
        NamedSource source;
        std::uint16_t address;
        bool tried;
        Placed placed;
    };
    const std::vector<Case> cases = {
        {"a raw image", named(program, 0x0800), 0x0803, true, {program, 0x0803, 0x0803}},
        // At its own address the header comes off; elsewhere it is packed.
        {"a DOS 3.3 header for the address", named(dos33, 0x0800), 0x0803, true, {program, 0x0803, 0x0803}},
        {"a DOS 3.3 header for another", named(dos33, 0x0800), 0x0802, true, {dos33, 0x0802, 0x0802}},
        {"-s", named(jumps, 0x0800, true), 0x0803, true, {program, 0x0806, 0x1234}},
        {"-s without a JMP", named(program, 0x0800, true), 0x0803, true, {program, 0x0803, 0x0803}},
        // The image would end at BFFF, or run past it.
        {"ending at BFFF",
         named(std::vector<std::uint8_t>(0x0F00, 0xEA), 0xB000),
         0xB100,
         true,
         {std::vector<std::uint8_t>(0x0F00, 0xEA), 0xB100, 0xB100}},
        {"ending past BFFF", named(std::vector<std::uint8_t>(0x0F00, 0xEA), 0xB000), 0xB200, false, {}},
        // An AppleSingle file's ProDOS entry names one address: any other
        // is refused.
        {"an AppleSingle file", named(fixtures::cc65_apple_single(program), 0x0803), 0x0800, false, {}},
        // Nothing staged: no program to try.
        {"only a JMP, with -s", named({0x4C, 0x00, 0x08}, 0x0800, true), 0x0803, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CandidateImages candidates = candidate_images(c.source);
        const apple2::CandidatePlacement* placement = at(candidates, c.address);
        ASSERT_EQ(placement != nullptr, c.tried);
        if (placement == nullptr) {
            continue;
        }
        EXPECT_EQ(std::vector<std::uint8_t>(placement->image, placement->image + placement->image_length),
                  c.placed.bytes);
        EXPECT_EQ(placement->load_address, c.placed.load_address);
        EXPECT_EQ(placement->start_address, c.placed.start_address);
    }
}

TEST(WarningWithSuggestion, TheQuestionGivesWayToTheAddress)
{
    EXPECT_EQ(apple2::warning_with_suggestion("once entered, the program reaches BRK at 080C after 3 instructions; is "
                                              "a header or a wrong load address left in the image?",
                                              0x0803, "0a"),
              "once entered, the program reaches BRK at 080C after 3 instructions; it runs without this at 0803: is "
              "its tail #0a0803?");
}

}  // namespace
}  // namespace tailpack
