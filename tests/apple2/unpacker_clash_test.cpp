// The image over the unpacker's own work RAM: the warnings for a range
// before the crunch, and the bytes of it that a run used, read from the
// memory map's marks.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "apple2/free_ram_fill.h"
#include "apple2/memory_map.h"
#include "apple2/unpacker_clash.h"

namespace {

using Lines = std::vector<std::string>;

std::string overlaps(const std::string& image, const std::string& area, const std::string& part)
{
    return "the image (" + image + ") overlaps " + area + ", where exomizer's unpacker keeps its " + part +
           "; the check will tell whether it still works.";
}

std::string covers(const std::string& image, const std::string& covered, const std::string& part)
{
    return "The image (" + image + ") covers " + covered + ", where the unpacker keeps its own " + part +
           "; exomizer's unpacker cannot rebuild a program that loads there.";
}

TEST(UnpackerClash, TheWarningsNameEachPartTheImageOverlaps)
{
    struct Case {
        std::uint16_t start;
        std::size_t length;
        Lines warnings;
    };
    const std::string zero_page = "0000-00FF";
    const std::string stack_page = "0100-01FF";
    const std::string table = "0334-03CF";
    const std::vector<Case> cases = {
        {0x0300, 52, {}},
        {0x0300, 53, {overlaps("0300-0334", table, "table")}},
        {0x03CF, 1, {overlaps("03CF", table, "table")}},
        {0x03D0, 66, {}},
        {0x0200, 0x134, {}},
        {0x0200, 0x135, {overlaps("0200-0334", table, "table")}},
        {0x0334, 0, {}},
        {0x0000, 1, {overlaps("0000", zero_page, "variables")}},
        {0x00FF, 2, {overlaps("00FF-0100", zero_page, "variables"), overlaps("00FF-0100", stack_page, "code")}},
        {0x01FF, 1, {overlaps("01FF", stack_page, "code")}},
        {0x0000,
         0x4000,
         {overlaps("0000-3FFF", zero_page, "variables"), overlaps("0000-3FFF", stack_page, "code"),
          overlaps("0000-3FFF", table, "table")}},
        {0x0800, 0xB800, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        SCOPED_TRACE(c.length);
        EXPECT_EQ(apple2::unpacker_overlap_warnings(c.start, c.length), c.warnings);
    }
}

// A map for an image of `length` bytes of EA from `start`, and no program.
struct Map {
    Map(std::uint16_t start, std::size_t length)
        : image(length, 0xEA),
          memory(new apple2::MemoryMap(image.data(), start, length, nullptr, 0, apple2::FreeRamFill::Zero))
    {
    }
    std::vector<std::uint8_t> image;
    std::unique_ptr<apple2::MemoryMap> memory;
};

TEST(UnpackerClash, TheBytesItUsedForItsOwnBeforeTheImagesCameAreNamed)
{
    Map map(0x0300, 66);
    apple2::MemoryMap& memory = *map.memory;
    memory.write(0x0334, 0x00);  // its own value, then the image's
    memory.write(0x0334, 0xEA);
    memory.write(0x0335, 0xEA);  // only the image's
    memory.write(0x0336, 0xEA);  // the image's, then spoilt after
    memory.write(0x0336, 0x00);
    memory.write(0x0337, 0x00);  // its own, never the image's
    memory.write(0x0338, 0x12);
    memory.write(0x0338, 0x34);
    memory.write(0x0320, 0x00);  // in the image, but where the unpacker keeps nothing
    memory.load(0x0339, 0x00);   // put there before the run
    memory.write(0x033A, 0xEA);  // the image's value twice: the first was its own, which held the same
    memory.write(0x033A, 0xEA);
    memory.write(0x033B, 0xEA);  // the image's, spoilt, then the image's again
    memory.write(0x033B, 0x00);
    memory.write(0x033B, 0xEA);
    memory.write(0x03D0, 0x00);  // past the table and the image
    EXPECT_EQ(apple2::unpacker_clash_lines(memory), Lines{covers("0300-0341", "0334, 0337-0338, 033A-033B", "table")});
}

TEST(UnpackerClash, NothingIsNamedOutsideTheImage)
{
    Map map(0x0340, 16);
    apple2::MemoryMap& memory = *map.memory;
    for (std::uint16_t address = 0x0000; address < 0x0340; ++address) {
        memory.write(address, 0x00);
    }
    EXPECT_EQ(apple2::unpacker_clash_lines(memory), Lines{});
}

TEST(UnpackerClash, EachPartHasItsLineAndTheRunsAfterTheEighthAreCounted)
{
    Map map(0x0000, 0x0400);
    apple2::MemoryMap& memory = *map.memory;
    for (std::uint16_t address = 0x0334; address < 0x0334 + 2 * 10; address += 2) {
        memory.write(address, 0x00);
    }
    memory.write(0x00AE, 0x7F);
    memory.write(0x00AF, 0x08);
    memory.write(0x01FF, 0x00);
    memory.write(0x0100, 0x00);
    EXPECT_EQ(
        apple2::unpacker_clash_lines(memory),
        (Lines{covers("0000-03FF", "00AE-00AF", "variables"), covers("0000-03FF", "0100, 01FF", "code"),
               covers("0000-03FF", "0334, 0336, 0338, 033A, 033C, 033E, 0340, 0342 and 2 more ranges", "table")}));
}

}  // namespace
