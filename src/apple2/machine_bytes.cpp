// The zero page as Applesoft's CALL leaves it.
#include "apple2/machine_bytes.h"

#include "apple2/apple2_facts.h"
#include "apple2/system_entry_points.h"

namespace apple2 {

namespace {

void put_address(MemoryMap& memory, std::uint16_t at, std::uint16_t address)
{
    memory.set_by_machine(at, static_cast<std::uint8_t>(address & 0xFF));
    memory.set_by_machine(static_cast<std::uint16_t>(at + 1), static_cast<std::uint8_t>(address >> 8));
}

}  // namespace

std::uint16_t txtptr_at_call(std::size_t statement_end)
{
    return static_cast<std::uint16_t>(kApplesoftProgramStart + statement_end);
}

void put_machine_bytes(MemoryMap& memory, std::uint16_t txtptr)
{
    memory.set_by_machine(kUsrVector, kJmpOpcode);
    put_address(memory, kUsrVector + 1, kIllegalQuantityError);
    memory.set_by_machine(kWndLft, 0x00);
    memory.set_by_machine(kWndWdth, kWindowWidth);
    memory.set_by_machine(kWndTop, 0x00);
    memory.set_by_machine(kWndBtm, kWindowBottom);
    memory.set_by_machine(kCh, 0x00);
    memory.set_by_machine(kCv, kBottomRow);
    put_address(memory, kBasl, kBottomRowBase);
    memory.set_by_machine(kInvFlg, kNormalText);
    put_address(memory, kCsw, kCout1);
    put_address(memory, kKsw, kKeyin);
    put_address(memory, kTxtTab, kApplesoftProgramStart);
    put_address(memory, kHimem, kBasicSystemHimem);
    put_address(memory, kTxtPtr, txtptr);
}

}  // namespace apple2
