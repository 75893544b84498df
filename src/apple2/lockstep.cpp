// Two runs side by side, for the reason of a check whose runs disagree. It
// runs only then, so it takes the plain way: each instruction through a bus
// that notes its writes, on whichever model the run has.
#include "apple2/lockstep.h"

#include <array>
#include <cstddef>
#include <utility>

#include "apple2/text.h"
#include "texts/fill.h"
#include "texts/message_catalogue.h"

namespace apple2 {

namespace {

// More than any one instruction writes: BRK pushes three bytes.
constexpr std::size_t kMostWrites = 8;

struct Write {
    std::uint16_t address = 0;
    std::uint8_t value = 0;
    bool changed = false;  // the byte held another value before
};

// The memory map as the CPU's Bus, with a note of each write of the
// instruction that runs.
struct NotingBus {
    MemoryMap& memory;
    std::array<Write, kMostWrites> writes{};
    std::size_t count = 0;

    std::uint8_t fetch(std::uint16_t address) { return memory.fetch(address); }
    std::uint8_t read(std::uint16_t address) { return memory.read(address); }
    void dummy_read(std::uint16_t address) { memory.dummy_read(address); }
    void write(std::uint16_t address, std::uint8_t value)
    {
        if (count < kMostWrites) {
            writes[count] = {address, value, memory.peek(address) != value};
        }
        memory.write(address, value);
        ++count;
    }
};

enum class Turn { Stopped, Ran, Undefined };

struct Side {
    MachineAtCall& machine;
    mos6502::Model model;
    NotingBus bus;
    bool looping = false;  // its last instruction jumped to itself
};

// One instruction of the side's run, unless its run has ended where the
// check's run loop ends it (run_to_entry.cpp).
Turn take_turn(Side& side, std::uint16_t entry, std::uint64_t step_limit)
{
    mos6502::Cpu& cpu = side.machine.cpu;
    MemoryMap& memory = *side.machine.memory;
    side.bus.count = 0;
    const std::uint16_t pc = cpu.pc;
    if (side.looping || memory.peek(pc) == mos6502::kBrkOpcode || cpu.instructions >= step_limit ||
        (cpu.instructions != 0 && pc == entry && memory.image_in_place())) {
        return Turn::Stopped;
    }
    memory.set_instruction_pc(pc);
    const mos6502::StepStatus status = side.model == mos6502::Model::Cmos65C02
                                           ? mos6502::step<mos6502::Model::Cmos65C02>(cpu, side.bus)
                                           : mos6502::step<mos6502::Model::Nmos6502>(cpu, side.bus);
    if (status != mos6502::StepStatus::Executed) {
        return Turn::Undefined;
    }
    side.looping = cpu.pc == pc;
    return Turn::Ran;
}

std::string written(const Write& write)
{
    return texts::fill(texts::kPartingWrite, {hex2(write.value), hex4(write.address)});
}

// The same write in both runs: the same value to the same address, or to
// the same address what each run's byte held already (an unpacker that
// writes back what it read, changing nothing).
bool same_write(const Write& one, const Write& other)
{
    return one.address == other.address && (one.value == other.value || (!one.changed && !other.changed));
}

// How the writes of one instruction differ, or empty when they do not.
std::string writes_part(const NotingBus& one, const NotingBus& other, const RunNames& names)
{
    const std::size_t longest = one.count > other.count ? one.count : other.count;
    for (std::size_t index = 0; index < longest && index < kMostWrites; ++index) {
        const bool by_one = index < one.count;
        const bool by_other = index < other.count;
        if (by_one && by_other && same_write(one.writes[index], other.writes[index])) {
            continue;
        }
        if (!by_other) {
            return texts::fill(texts::kPartingWritesOnly, {names.one, written(one.writes[index]), names.other});
        }
        if (!by_one) {
            return texts::fill(texts::kPartingWritesNothing, {names.one, names.other, written(other.writes[index])});
        }
        const Write& mine = one.writes[index];
        const Write& theirs = other.writes[index];
        return texts::fill(texts::kPartingWrites,
                           {names.one, written(mine), names.other,
                            mine.address == theirs.address ? hex2(theirs.value) : written(theirs)});
    }
    return std::string();
}

}  // namespace

std::string where_runs_part(MachineAtCall& one, mos6502::Model one_model, MachineAtCall& other,
                            mos6502::Model other_model, std::uint16_t entry, std::uint64_t step_limit,
                            const RunNames& names)
{
    Side sides[] = {{one, one_model, NotingBus{*one.memory}}, {other, other_model, NotingBus{*other.memory}}};
    for (;;) {
        const std::uint16_t at = one.cpu.pc;
        const Turn turn_one = take_turn(sides[0], entry, step_limit);
        const Turn turn_other = take_turn(sides[1], entry, step_limit);
        if (turn_one == Turn::Stopped || turn_other == Turn::Stopped) {
            return std::string();  // where one ends, the other goes on at the same place
        }
        if (turn_one != turn_other) {
            const bool one_cannot = turn_one == Turn::Undefined;
            const Side& stuck = sides[one_cannot ? 0 : 1];
            const Side& going = sides[one_cannot ? 1 : 0];
            return texts::fill(
                texts::kPartingAt,
                {hex4(at), texts::fill(texts::kPartingCannotRun,
                                       {one_cannot ? names.one : names.other, hex2(stuck.machine.memory->peek(at)),
                                        one_cannot ? names.other : names.one, hex4(going.machine.cpu.pc)})});
        }
        if (turn_one == Turn::Undefined) {
            return std::string();
        }
        const std::string writes = writes_part(sides[0].bus, sides[1].bus, names);
        if (!writes.empty()) {
            return texts::fill(texts::kPartingAt, {hex4(at), writes});
        }
        if (one.cpu.pc != other.cpu.pc) {
            return texts::fill(texts::kPartingAt,
                               {hex4(at), texts::fill(texts::kPartingGoesOn,
                                                      {names.one, hex4(one.cpu.pc), names.other, hex4(other.cpu.pc)})});
        }
    }
}

}  // namespace apple2
