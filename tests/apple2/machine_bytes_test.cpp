// Tests of the machine's bytes: the zero page as Applesoft's CALL leaves it,
// put into a memory map beside the program's bytes and the unset.
#include "apple2/machine_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "apple2/memory_map.h"

namespace {

using apple2::FreeRamFill;
using apple2::MemoryMap;

// A map of the line "10 CALL 2061" with no image, free RAM as given.
std::unique_ptr<MemoryMap> map_with(FreeRamFill fill)
{
    static const std::vector<std::uint8_t> program = {0x0B, 0x08, 0x0A, 0x00, 0x8C, '2',
                                                      '0',  '6',  '1',  0x00, 0x00, 0x00};
    return std::make_unique<MemoryMap>(nullptr, 0x4000, 0, program.data(), program.size(), fill);
}

TEST(MachineBytes, AreTheZeroPageOfAnApplesoftCall)
{
    // The CALL statement of "10 CALL 2061" ends at data offset 9, its 00.
    EXPECT_EQ(apple2::txtptr_at_call(9), 0x080A);
    for (const FreeRamFill fill : {FreeRamFill::Zero, FreeRamFill::Pattern}) {
        const auto memory = map_with(fill);
        apple2::put_machine_bytes(*memory, 0x080A);
        struct Byte {
            std::uint16_t address;
            std::uint8_t value;
        };
        const Byte expected[] = {
            {0x0A, 0x4C}, {0x0B, 0x99}, {0x0C, 0xE1},                // USR: JMP E199
            {0x20, 0x00}, {0x21, 0x28}, {0x22, 0x00}, {0x23, 0x18},  // the text window
            {0x24, 0x00}, {0x25, 0x17}, {0x28, 0xD0}, {0x29, 0x07},  // CH, CV, BASL/BASH
            {0x32, 0xFF},                                            // INVFLG
            {0x36, 0xF0}, {0x37, 0xFD}, {0x38, 0x1B}, {0x39, 0xFD},  // CSW, KSW
            {0x67, 0x01}, {0x68, 0x08}, {0x73, 0x00}, {0x74, 0x96},  // TXTTAB, HIMEM
            {0xB8, 0x0A}, {0xB9, 0x08},                              // TXTPTR
        };
        for (const Byte& byte : expected) {
            SCOPED_TRACE(byte.address);
            EXPECT_EQ(memory->peek(byte.address), byte.value);
            EXPECT_TRUE(memory->machine_byte(byte.address));
            EXPECT_FALSE(memory->written(byte.address));
        }
        // The bytes between are left as they were.
        EXPECT_FALSE(memory->machine_byte(0x26));
        EXPECT_FALSE(memory->machine_byte(0xBA));
    }
}

TEST(MachineBytes, AreNoReadOfWhatNobodySet)
{
    const auto memory = map_with(FreeRamFill::Zero);
    apple2::put_machine_bytes(*memory, 0x080A);
    EXPECT_EQ(memory->read(0x36), 0xF0);
    EXPECT_EQ(memory->read(0x20), 0x00);
    EXPECT_TRUE(memory->independent_of_unset_ram());
    EXPECT_EQ(memory->read(0x26), 0x00);
    EXPECT_FALSE(memory->independent_of_unset_ram());
}

TEST(MachineBytes, LeaveWhatTheUnpackerWrote)
{
    const auto memory = map_with(FreeRamFill::Zero);
    memory->write(0x36, 0x12);
    apple2::put_machine_bytes(*memory, 0x080A);
    EXPECT_EQ(memory->peek(0x36), 0x12);
    EXPECT_FALSE(memory->machine_byte(0x36));
    EXPECT_EQ(memory->peek(0x37), 0xFD);
    // A write over a machine's byte makes it the writer's.
    memory->write(0x37, 0x34);
    EXPECT_FALSE(memory->machine_byte(0x37));
    EXPECT_TRUE(memory->written(0x37));
}

}  // namespace
