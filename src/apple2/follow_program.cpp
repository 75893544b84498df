// Following the program past its entry.
//
// The follow starts from the machine that the unpacker's first run (the one
// with free RAM at 00) left at the entry: registers and memory as they were.
// A byte is the program's when the image covers it, when the unpacker or the
// program wrote it, or when Applesoft set it for the CALL: the 00 at 0800 and
// the return address on the stack. Nothing else is: not the bytes of the
// BASIC program that the image does not cover (the unpacker's leftovers), not
// a byte only read, not free RAM. An instruction is the program's when its
// opcode byte is.
//
// The model has no ROM, no I/O, no DOS and no ProDOS, so the follow stops,
// with nothing to say, where the program goes where it cannot be followed:
// any access to C000-FFFF (a soft switch, or a call into ROM such as COUT);
// code at 03D0-03FF (the DOS and ProDOS entry vectors), in Applesoft's CHRGET
// at 00B1-00C8, or at 9600-BFFF where it is not the program's (DOS 3.3,
// BASIC.SYSTEM and the ProDOS global page live above HIMEM); a JMP (indirect),
// RTS or RTI whose target comes from bytes that are not the program's (the
// vectors that DOS, ProDOS and the monitor set); an opcode that the 65C02 adds
// (apple2enh programs use them, and this core is the NMOS one); an
// instruction that jumps to itself; and kFollowLimit instructions. A BRK is
// a stop too when the program set the monitor's BRK vector at 03F0-03F1: it
// breaks into its own handler, through the ROM.
//
// Before that, it warns at the first instruction that no program that runs
// would reach: one whose opcode byte is not the program's (with free RAM at
// 00 it is also BRK; this warning is the one given), BRK, or an opcode that
// neither the 6502 nor the 65C02 defines. At one instruction a stop goes
// before a warning. Neither BRK nor an undefined opcode is run.
#include "apple2/follow_program.h"

#include <array>

#include "apple2/apple2_facts.h"
#include "apple2/text.h"
#include "common/compiler.h"
#include "mos6502/cpu6502.h"

namespace apple2 {

namespace {

constexpr std::uint16_t kApplesoftZero = kApplesoftProgramStart - 1;  // the 00 before the program
constexpr std::uint16_t kChrgetStart = 0x00B1;
constexpr std::uint16_t kChrgetEnd = 0x00C9;  // one past

// Where the monitor sends a BRK (on the autostart ROM): a program that set it
// breaks into its own handler on purpose.
constexpr std::uint16_t kBrkVector = 0x03F0;

constexpr std::uint8_t kJmpIndirect = 0x6C;
constexpr std::uint8_t kRts = 0x60;
constexpr std::uint8_t kRti = 0x40;

class Follow {
public:
    explicit Follow(MachineAtEntry& machine) : memory_(*machine.memory), return_address_at_(machine.return_address_at)
    {
    }

    bool programs(std::uint16_t address) const
    {
        return memory_.in_image(address) || (address < kIoStart && memory_.written(address)) ||
               address == kApplesoftZero || address == return_address_at_ ||
               address == static_cast<std::uint16_t>(return_address_at_ + 1);
    }

    // The two bytes that a JMP (indirect), RTS or RTI at pc takes its target
    // from; false for any other instruction.
    bool target_bytes(const mos6502::Cpu& cpu, std::uint8_t opcode, std::uint16_t& low, std::uint16_t& high) const
    {
        if (opcode == kJmpIndirect) {
            const auto pointer = static_cast<std::uint16_t>(memory_.peek(static_cast<std::uint16_t>(cpu.pc + 1)) |
                                                            memory_.peek(static_cast<std::uint16_t>(cpu.pc + 2)) << 8);
            low = pointer;
            // The NMOS part does not carry into the pointer's high byte.
            high = static_cast<std::uint16_t>((pointer & 0xFF00) | ((pointer + 1) & 0x00FF));
            return true;
        }
        // RTS pulls the target's two bytes; RTI pulls P first.
        const unsigned skip = opcode == kRti ? 1 : 0;
        if (opcode == kRts || opcode == kRti) {
            low = static_cast<std::uint16_t>(0x0100 | ((cpu.s + 1 + skip) & 0xFF));
            high = static_cast<std::uint16_t>(0x0100 | ((cpu.s + 2 + skip) & 0xFF));
            return true;
        }
        return false;
    }

    MemoryMap& memory() { return memory_; }

private:
    MemoryMap& memory_;
    std::uint16_t return_address_at_;
};

bool system_code(std::uint16_t pc)
{
    return (pc >= kVectorsStart && pc < kVectorsEnd) || (pc >= kChrgetStart && pc < kChrgetEnd);
}

FollowReport ended(FollowEnd end, std::uint16_t pc, std::uint64_t instructions)
{
    FollowReport report;
    report.end = end;
    report.pc = pc;
    report.instructions = instructions;
    return report;
}

FollowReport warned(FollowEnd end, std::uint16_t pc, std::uint64_t instructions, const std::string& text)
{
    FollowReport report = ended(end, pc, instructions);
    report.warning = "once entered, the program " + text;
    return report;
}

// What the follow does with each opcode, in one table so that an
// instruction costs one look-up.
enum class OpcodeKind : std::uint8_t { Runs, TakesTarget, Brk, Cmos, Undefined };

std::array<OpcodeKind, 256> opcode_kinds()
{
    std::array<OpcodeKind, 256> kinds{};
    for (unsigned value = 0; value < kinds.size(); ++value) {
        const auto opcode = static_cast<std::uint8_t>(value);
        kinds[value] = opcode == mos6502::kBrkOpcode                                ? OpcodeKind::Brk
                       : mos6502::is_added_by_65c02(opcode)                         ? OpcodeKind::Cmos
                       : !mos6502::is_documented(opcode)                            ? OpcodeKind::Undefined
                       : opcode == kJmpIndirect || opcode == kRts || opcode == kRti ? OpcodeKind::TakesTarget
                                                                                    : OpcodeKind::Runs;
    }
    return kinds;
}

}  // namespace

TAILPACK_FLATTEN FollowReport follow_program(MachineAtEntry& machine, std::uint64_t limit)
{
    static const std::array<OpcodeKind, 256> kinds = opcode_kinds();
    Follow follow(machine);
    MemoryMap& memory = follow.memory();
    mos6502::Cpu cpu = machine.cpu;
    const std::uint64_t hazards = memory.hazard_count();
    const std::string question = "; is a header or a wrong load address left in the image?";
    for (std::uint64_t count = 0;; ++count) {
        const std::uint16_t pc = cpu.pc;
        if (pc >= kIoStart) {
            return ended(FollowEnd::IoOrRom, pc, count);
        }
        if (count >= limit) {
            return ended(FollowEnd::Limit, pc, count);
        }
        const bool programs = follow.programs(pc);
        if (system_code(pc) || (!programs && pc >= kBasicSystemHimem)) {
            return ended(FollowEnd::SystemCode, pc, count);
        }
        const std::uint8_t opcode = memory.peek(pc);
        const OpcodeKind kind = kinds[opcode];
        if (kind == OpcodeKind::Cmos) {
            return ended(FollowEnd::Cmos, pc, count);
        }
        if (kind == OpcodeKind::Runs || kind == OpcodeKind::TakesTarget) {
            std::uint16_t low = 0;
            std::uint16_t high = 0;
            if (kind == OpcodeKind::TakesTarget && follow.target_bytes(cpu, opcode, low, high) &&
                !(follow.programs(low) && follow.programs(high))) {
                return ended(FollowEnd::Vector, pc, count);
            }
            memory.set_instruction_pc(pc);
            mos6502::step(cpu, memory);
            if (memory.hazard_count() != hazards) {
                return ended(FollowEnd::IoOrRom, pc, count);
            }
            if (cpu.pc == pc) {
                return ended(FollowEnd::SelfJump, pc, count);
            }
            if (programs) {
                continue;
            }
        }
        if (!programs) {
            return warned(FollowEnd::NotLoaded, pc, count,
                          "runs code at " + hex4(pc) + ", where nothing was loaded (the image is at " +
                              address_run(memory.image_start(), memory.image_end() - memory.image_start()) +
                              "); is the load address in its name right?");
        }
        if (kind == OpcodeKind::Brk) {
            if (count == 0 && memory.in_image(pc)) {
                return ended(FollowEnd::EntryBrk, pc, count);
            }
            if (follow.programs(kBrkVector) && follow.programs(kBrkVector + 1)) {
                return ended(FollowEnd::Vector, pc, count);
            }
            return warned(FollowEnd::Brk, pc, count,
                          "reaches BRK at " + hex4(pc) + " after " + std::to_string(count) +
                              (count == 1 ? " instruction" : " instructions") + question);
        }
        return warned(FollowEnd::Undefined, pc, count,
                      "reaches the opcode " + hex2(opcode) + " at " + hex4(pc) +
                          ", which neither the 6502 nor the 65C02 defines" + question);
    }
}

}  // namespace apple2
