// Following the program past its entry.
//
// The follow starts from the machine that the unpacker's first run (the one
// with free RAM at 00) left at the entry: registers and memory as they were,
// with the machine's bytes (machine_bytes.h) where the unpacker did not write
// and ProDOS present (BF00 holds its JMP, MACHID a 128K IIe's B2). A byte is
// the program's when the image covers it, when the unpacker or the program
// wrote it, or when Applesoft set it for the CALL: the 00 at 0800 and the
// return address on the stack. The machine's bytes are not the program's,
// but a value read from them is known; a byte that the program writes from a
// value it read from neither (a relocator copying the unpacker's leftovers)
// is not the program's either: one flag per register keeps where its value
// came from. An instruction is the program's when its opcode byte is.
//
// The Apple II around it is follow_machine.h's (I/O, the language card, the
// ROM's identification bytes) and follow_routines.h's (the monitor's and
// Applesoft's routines, each an RTS with its effect). A JSR $BF00 is a call
// of the ProDOS MLI: it returns past its call number and parameter list's
// address with the carry clear and A at 00; QUIT ends the follow, and so do
// READ and READ_BLOCK, after which the program runs on bytes from a file or
// a disk that the model does not have.
//
// The follow stops, with nothing to say, where the program goes where it
// cannot be followed: ROM code or reads not modelled, slot I/O, the language
// card's RAM, a wait for a key, a write to a switch that changes the RAM the
// CPU sees; code at 03D0-03FF (the DOS and ProDOS entry vectors), in
// Applesoft's CHRGET at 00B1-00C8, at the USR vector at 000A-000C, or at
// 9A00-BFFF where it is not the program's (DOS 3.3, BASIC.SYSTEM and ProDOS
// live there); a JMP (indirect), RTS or RTI whose target comes from bytes
// that are neither the program's nor the machine's; a JMP (xxFF) whose
// target only the NMOS 6502 takes from the program's bytes (the 65C02 reads
// the pointer's high byte from the next page: the program may be for the
// older machine); QUIT, READ and READ_BLOCK; an RTS back to the CALL after
// which Applesoft finds the program's end; an instruction that jumps to
// itself; and the limit.
// A BRK is a stop too when the program set the monitor's BRK vector at
// 03F0-03F1 (both bytes its own), and after kWorkBeforeBrk of its own
// instructions: small programs end by breaking into the monitor.
//
// Before that, it warns at the first instruction that no program that runs
// would reach: one whose opcode byte is not the program's (with free RAM at
// 00 it is also BRK; this warning is the one given), an early BRK, an opcode
// that the 65C02 does not define, code among the 6502's vectors at
// FFFA-FFFF; and at an MLI call whose parameter count is not its call's
// (the MLI refuses it), and at an RTS back to the CALL after which Applesoft
// would read on into the program's bytes. At one instruction a stop goes
// before a warning. Neither BRK nor an undefined opcode is run.
#include "apple2/follow_program.h"

#include <array>
#include <string>
#include <utility>

#include "apple2/apple2_facts.h"
#include "apple2/follow_machine.h"
#include "apple2/follow_routines.h"
#include "apple2/system_entry_points.h"
#include "apple2/text.h"
#include "common/compiler.h"
#include "mos6502/cpu6502.h"
#include "texts/fill.h"
#include "texts/message_catalogue.h"

namespace apple2 {

namespace {

using mos6502::Cpu;
using mos6502::kStackPage;

constexpr std::uint16_t kZeroPageEnd = kStackPage;  // the zero page ends where the stack page begins
constexpr std::uint8_t kJsr = 0x20;
constexpr std::uint8_t kJmpIndirect = 0x6C;
constexpr std::uint8_t kJmpIndexedIndirect = 0x7C;  // the 65C02's JMP (abs,X)
constexpr std::uint8_t kRts = 0x60;
constexpr std::uint8_t kRti = 0x40;
// The NMOS 6502's opcodes that stop it, which the 65C02 does not define
// either; its other jams are the 65C02's (zp) forms.
constexpr std::uint8_t kJams[] = {0x02, 0x22, 0x42, 0x62};

// The enhanced IIe's processor.
constexpr mos6502::Model kModel = mos6502::Model::Cmos65C02;

// What the follow does with each opcode, and where what it writes and what
// it loads into a register comes from; one table, so that an instruction
// costs one look-up.
enum class OpcodeKind : std::uint8_t { Runs, Jsr, JmpIndirect, IndexedIndirect, Rts, Rti, Brk, Jam, NmosOnly };
enum class Source : std::uint8_t { Clean, A, X, Y, Read, ReadAndA };
enum class Effect : std::uint8_t { None, LoadA, MergeA, LoadX, LoadY, AToX, AToY, XToA, YToA, ClearX };

struct OpcodeInfo {
    OpcodeKind kind = OpcodeKind::Runs;
    Source source = Source::Clean;
    Effect effect = Effect::None;
};

bool is_jam(std::uint8_t opcode)
{
    for (const std::uint8_t jam : kJams) {
        if (opcode == jam) {
            return true;
        }
    }
    return false;
}

OpcodeKind kind_of(std::uint8_t opcode)
{
    if (opcode == mos6502::kBrkOpcode) {
        return OpcodeKind::Brk;
    }
    if (!mos6502::is_defined(kModel, opcode)) {
        return is_jam(opcode) ? OpcodeKind::Jam : OpcodeKind::NmosOnly;
    }
    switch (opcode) {
    case kJsr: return OpcodeKind::Jsr;
    case kJmpIndirect: return OpcodeKind::JmpIndirect;
    case kJmpIndexedIndirect: return OpcodeKind::IndexedIndirect;
    case kRts: return OpcodeKind::Rts;
    case kRti: return OpcodeKind::Rti;
    default: return OpcodeKind::Runs;
    }
}

OpcodeInfo info_of(std::uint8_t opcode)
{
    OpcodeInfo info;
    info.kind = kind_of(opcode);
    const unsigned group = opcode & 0x03u;
    const unsigned operation = opcode >> 5;
    const bool zero_page_indirect = (opcode & 0x1Fu) == 0x12u;  // the 65C02's (zp) forms
    if (group == 0x01u || zero_page_indirect) {
        // ORA AND EOR ADC STA LDA CMP SBC
        constexpr Effect effects[] = {Effect::MergeA, Effect::MergeA, Effect::MergeA, Effect::MergeA,
                                      Effect::None,   Effect::LoadA,  Effect::None,   Effect::MergeA};
        info.effect = effects[operation];
        info.source = operation == 4 ? Source::A : Source::Clean;
        return info;
    }
    switch (opcode) {
    case 0x86:
    case 0x8E:
    case 0x96:
    case 0xDA: info.source = Source::X; break;  // STX, PHX
    case 0x84:
    case 0x8C:
    case 0x94:
    case 0x5A: info.source = Source::Y; break;  // STY, PHY
    case 0x48: info.source = Source::A; break;  // PHA
    case 0x04:
    case 0x0C:
    case 0x14:
    case 0x1C: info.source = Source::ReadAndA; break;  // TSB, TRB
    case 0xA2:
    case 0xA6:
    case 0xAE:
    case 0xB6:
    case 0xBE:
    case 0xFA: info.effect = Effect::LoadX; break;
    case 0xA0:
    case 0xA4:
    case 0xAC:
    case 0xB4:
    case 0xBC:
    case 0x7A: info.effect = Effect::LoadY; break;
    case 0x68: info.effect = Effect::LoadA; break;  // PLA
    case 0xAA: info.effect = Effect::AToX; break;
    case 0xA8: info.effect = Effect::AToY; break;
    case 0x8A: info.effect = Effect::XToA; break;
    case 0x98: info.effect = Effect::YToA; break;
    case 0xBA: info.effect = Effect::ClearX; break;
    default: break;
    }
    // The shifts, rotations, increments and decrements of memory: ASL, ROL,
    // LSR, ROR, DEC and INC of zp, abs, zp,X and abs,X.
    if (group == 0x02u && operation != 4 && operation != 5 && (opcode & 0x04u) != 0 && mos6502::is_documented(opcode)) {
        info.source = Source::Read;
    }
    return info;
}

std::array<OpcodeInfo, 256> opcode_table()
{
    std::array<OpcodeInfo, 256> table{};
    for (unsigned value = 0; value < table.size(); ++value) {
        table[value] = info_of(static_cast<std::uint8_t>(value));
    }
    return table;
}

bool system_code(std::uint16_t pc)
{
    return (pc >= kVectorsStart && pc < kVectorsEnd) || (pc >= kChrgetStart && pc < kChrgetEnd) ||
           (pc >= kUsrVector && pc < kUsrVectorEnd);
}

std::uint16_t word_at(const MemoryMap& memory, std::uint16_t at)
{
    return static_cast<std::uint16_t>(memory.peek(at) | memory.peek(static_cast<std::uint16_t>(at + 1)) << 8);
}

std::uint16_t stack_byte(std::uint8_t s, unsigned above)
{
    return static_cast<std::uint16_t>(kStackPage | ((s + above) & 0xFFu));
}

class Follow {
public:
    Follow(MachineAtEntry& machine, std::uint64_t limit)
        : bus_(*machine.memory, machine.return_address_at), memory_(*machine.memory), cpu_(machine.cpu), limit_(limit)
    {
        call_return_ = word_at(memory_, machine.return_address_at);
        memory_.set_by_machine(kMli, kJmpOpcode);
        memory_.set_by_machine(kMachId, kMachIdIIe128);
    }

    FollowReport run();

private:
    FollowReport ended(FollowEnd end) const
    {
        FollowReport report;
        report.end = end;
        report.pc = pc_;
        report.instructions = count_;
        report.own_instructions = own_;
        report.modelled_calls = calls_;
        return report;
    }
    FollowReport warned(FollowEnd end, std::string warning) const
    {
        FollowReport report = ended(end);
        report.warning = std::move(warning);
        return report;
    }
    FollowReport not_loaded() const
    {
        return warned(
            FollowEnd::NotLoaded,
            texts::fill(texts::kFollowNothingLoaded,
                        {hex4(pc_), address_run(memory_.image_start(), memory_.image_end() - memory_.image_start())}));
    }
    FollowReport machine_stop() const
    {
        switch (bus_.stop()) {
        case MachineStop::SlotIo: return ended(FollowEnd::SlotIo);
        case MachineStop::LanguageCard: return ended(FollowEnd::LanguageCard);
        case MachineStop::KeyWait: return ended(FollowEnd::KeyWait);
        default: return ended(FollowEnd::IoOrRom);
        }
    }

    // An RTS (or a routine's return) at S: whether it pulls the CALL's
    // return address, where Applesoft put it and as it put it (the
    // program's own JSRs may have pushed theirs over it), and whether its
    // target's bytes are known.
    bool returns_to_basic() const
    {
        return stack_byte(cpu_.s, 1) == bus_.return_address_at() &&
               word_at(memory_, bus_.return_address_at()) == call_return_;
    }
    bool return_known() const { return bus_.known(stack_byte(cpu_.s, 1)) && bus_.known(stack_byte(cpu_.s, 2)); }
    FollowReport basic_return() const;

    // Hands the loop's locals to the members, by value, so that the
    // locals' addresses are never taken.
    Follow& at(Cpu cpu, std::uint16_t pc, std::uint64_t count, std::uint64_t own)
    {
        cpu_ = cpu;
        pc_ = pc;
        count_ = count;
        own_ = own;
        return *this;
    }

    // Code at D000-FFFF, and JSR $BF00: a report whose end is Limit, the
    // default, says that the follow goes on, with cpu_ where it goes on.
    FollowReport rom_code();
    FollowReport mli_call();

    FollowMachine bus_;
    MemoryMap& memory_;
    Cpu cpu_;
    std::uint64_t limit_;
    std::uint16_t call_return_ = 0;  // the return address that the CALL pushed
    std::uint16_t pc_ = 0;
    std::uint64_t count_ = 0;
    std::uint64_t own_ = 0;
    std::uint64_t calls_ = 0;
    bool unknown_a_ = false;
    bool unknown_x_ = false;
    bool unknown_y_ = false;
};

// Applesoft, back from the CALL, reads on at TXTPTR: its 00 ends the line,
// and a next line's link whose high byte is 00 ends the program.
FollowReport Follow::basic_return() const
{
    const std::uint16_t txtptr = word_at(memory_, kTxtPtr);
    const auto link_high = static_cast<std::uint16_t>(txtptr + 2);
    const bool line_ends = memory_.peek(txtptr) == 0x00;
    const bool program_ends = memory_.peek(link_high) == 0x00;
    if (line_ends && program_ends) {
        return ended(FollowEnd::ReturnToBasic);
    }
    const std::string wrong = !line_ends && !program_ends ? hex4(txtptr) + " and " + hex4(link_high)
                              : !line_ends                ? hex4(txtptr)
                                                          : hex4(link_high);
    return warned(FollowEnd::BasicEnd,
                  texts::fill(texts::kFollowReturnsToBasic,
                              {wrong, !line_ends && !program_ends ? "hold" : "holds", hex4(txtptr), hex4(link_high)}));
}

// Code at D000-FFFF: a modelled routine, or the end of the follow.
FollowReport Follow::rom_code()
{
    if (pc_ >= kCpuVectors) {
        return warned(FollowEnd::CpuVectors, texts::fill(texts::kFollowCpuVectors, {hex4(pc_), hex4(kCpuVectors)}));
    }
    if (bus_.card_ram_read()) {
        return ended(FollowEnd::LanguageCard);
    }
    const RoutineCall call = call_routine(bus_, cpu_, pc_);
    if (call.end == RoutineCall::End::NotModelled) {
        return ended(FollowEnd::IoOrRom);
    }
    calls_ += call.output ? 1 : 0;
    if (bus_.stop() != MachineStop::None) {
        return machine_stop();
    }
    if (call.end == RoutineCall::End::Vector) {
        return ended(FollowEnd::Vector);
    }
    if (call.end == RoutineCall::End::Jump) {
        cpu_.pc = call.to;
        return FollowReport{};
    }
    if (!return_known()) {
        return ended(FollowEnd::Vector);
    }
    if (returns_to_basic()) {
        return basic_return();
    }
    cpu_.pc = static_cast<std::uint16_t>(word_at(memory_, stack_byte(cpu_.s, 1)) + 1);
    cpu_.s = static_cast<std::uint8_t>(cpu_.s + 2);
    return FollowReport{};
}

// JSR $BF00 with its call number and parameter list's address behind it.
FollowReport Follow::mli_call()
{
    const std::uint8_t number = memory_.peek(static_cast<std::uint16_t>(pc_ + 3));
    const std::uint16_t list = word_at(memory_, static_cast<std::uint16_t>(pc_ + 4));
    ++calls_;
    if (number == kMliQuit) {
        return ended(FollowEnd::Quit);
    }
    const int wanted = mli_parameter_count(number);
    if (wanted >= 0 && bus_.programs(list) && memory_.peek(list) != wanted) {
        return warned(FollowEnd::MliCount, texts::fill(texts::kFollowMliCount,
                                                       {hex4(pc_), hex2(number), hex4(list),
                                                        std::to_string(memory_.peek(list)), std::to_string(wanted)}));
    }
    if (number == kMliRead || number == kMliReadBlock) {
        return ended(FollowEnd::MliRead);
    }
    cpu_.pc = static_cast<std::uint16_t>(pc_ + 6);
    cpu_.a = 0;
    cpu_.p = static_cast<std::uint8_t>((cpu_.p & ~(mos6502::FlagCarry | mos6502::FlagNegative)) | mos6502::FlagZero);
    return FollowReport{};
}

FollowReport Follow::run()
{
    static const std::array<OpcodeInfo, 256> table = opcode_table();
    // The registers and counts as locals, which a store into RAM cannot
    // alias, so that they stay in machine registers; at() hands them to the
    // members for the rarer work of the other functions.
    Cpu cpu = cpu_;
    std::uint16_t pc = 0;
    std::uint64_t count = 0;
    std::uint64_t own = 0;
    for (;; ++count) {
        pc = cpu.pc;
        if (count >= limit_) {
            return at(cpu, pc, count, own).ended(FollowEnd::Limit);
        }
        if (pc >= kIoStart) {
            if (pc < kRomStart) {
                return at(cpu, pc, count, own).ended(pc < kLanguageCardEnd ? FollowEnd::IoOrRom : FollowEnd::SlotIo);
            }
            FollowReport report = at(cpu, pc, count, own).rom_code();
            cpu = cpu_;
            if (report.end != FollowEnd::Limit) {
                return report;
            }
            continue;
        }
        const bool programs = bus_.programs(pc);
        if ((pc < kVectorsEnd || pc >= kSystemCode) && (system_code(pc) || (!programs && pc >= kSystemCode))) {
            return at(cpu, pc, count, own).ended(FollowEnd::SystemCode);
        }
        const std::uint8_t opcode = memory_.peek(pc);
        const OpcodeInfo info = table[opcode];
        bool steps = info.kind == OpcodeKind::Runs;
        // The common case, an instruction that just runs, without the switch.
        if (!steps) {
            switch (info.kind) {
            case OpcodeKind::Runs: break;
            case OpcodeKind::Jam:
            case OpcodeKind::NmosOnly:
                if (!programs) {
                    return at(cpu, pc, count, own).not_loaded();
                }
                return at(cpu, pc, count, own)
                    .warned(FollowEnd::Undefined,
                            texts::fill(info.kind == OpcodeKind::Jam ? texts::kFollowUndefinedOpcode
                                                                     : texts::kFollowNmosOpcode,
                                        {hex2(opcode), hex4(pc)}));
            case OpcodeKind::Brk:
                if (!programs) {
                    return at(cpu, pc, count, own).not_loaded();
                }
                if (count == 0 && memory_.in_image(pc)) {
                    return at(cpu, pc, count, own).ended(FollowEnd::EntryBrk);
                }
                if (own >= kWorkBeforeBrk) {
                    return at(cpu, pc, count, own).ended(FollowEnd::BrkAfterWork);
                }
                if (bus_.programs(kBrkVector) && bus_.programs(static_cast<std::uint16_t>(kBrkVector + 1))) {
                    return at(cpu, pc, count, own).ended(FollowEnd::Vector);
                }
                return at(cpu, pc, count, own)
                    .warned(FollowEnd::Brk,
                            texts::fill(
                                texts::kFollowBrk,
                                {hex4(pc), std::to_string(count) + (count == 1 ? " instruction" : " instructions")}));
            case OpcodeKind::JmpIndirect: {
                const std::uint16_t pointer = word_at(memory_, static_cast<std::uint16_t>(pc + 1));
                // The 65C02's target: a pointer at xxFF takes its high byte
                // from the next page, where the NMOS 6502 wraps to xx00. When
                // only the NMOS target's bytes are known, this stops too.
                const auto next = static_cast<std::uint16_t>(pointer + 1);
                if (!(bus_.known(pointer) && bus_.known(next))) {
                    const auto nmos_next = static_cast<std::uint16_t>((pointer & 0xFF00) | (next & 0x00FF));
                    const bool nmos_target = nmos_next != next && bus_.known(pointer) && bus_.known(nmos_next);
                    if (pointer < kZeroPageEnd && !nmos_target) {
                        if (!programs) {
                            return at(cpu, pc, count, own).not_loaded();
                        }
                        return at(cpu, pc, count, own)
                            .warned(FollowEnd::ZeroPagePointer, texts::fill(texts::kFollowZeroPagePointer,
                                                                            {hex4(pointer), hex4(pointer), hex4(pc)}));
                    }
                    return at(cpu, pc, count, own).ended(FollowEnd::Vector);
                }
                cpu.pc = word_at(memory_, pointer);
                break;
            }
            case OpcodeKind::IndexedIndirect: {
                const auto pointer =
                    static_cast<std::uint16_t>(word_at(memory_, static_cast<std::uint16_t>(pc + 1)) + cpu.x);
                if (!(bus_.known(pointer) && bus_.known(static_cast<std::uint16_t>(pointer + 1)))) {
                    return at(cpu, pc, count, own).ended(FollowEnd::Vector);
                }
                cpu.pc = word_at(memory_, pointer);
                break;
            }
            case OpcodeKind::Jsr:
                if (word_at(memory_, static_cast<std::uint16_t>(pc + 1)) == kMli && !bus_.programs(kMli)) {
                    if (!programs) {
                        return at(cpu, pc, count, own).not_loaded();
                    }
                    FollowReport report = at(cpu, pc, count, own).mli_call();
                    cpu = cpu_;
                    if (report.end != FollowEnd::Limit) {
                        return report;
                    }
                    ++own;
                    continue;
                }
                steps = true;
                break;
            case OpcodeKind::Rts:
                if (!at(cpu, pc, count, own).return_known()) {
                    return at(cpu, pc, count, own).ended(FollowEnd::Vector);
                }
                if (at(cpu, pc, count, own).returns_to_basic()) {
                    return programs ? at(cpu, pc, count, own).basic_return() : at(cpu, pc, count, own).not_loaded();
                }
                steps = true;
                break;
            case OpcodeKind::Rti:
                if (!(bus_.known(stack_byte(cpu.s, 2)) && bus_.known(stack_byte(cpu.s, 3)))) {
                    return at(cpu, pc, count, own).ended(FollowEnd::Vector);
                }
                steps = true;
                break;
            }
        }
        if (steps) {
            const bool write_unknown =
                (info.source == Source::A && unknown_a_) || (info.source == Source::X && unknown_x_) ||
                (info.source == Source::Y && unknown_y_) || (info.source == Source::ReadAndA && unknown_a_);
            bus_.begin_instruction(write_unknown, info.source == Source::Read || info.source == Source::ReadAndA);
            mos6502::step<kModel>(cpu, bus_);
            if (bus_.stop() != MachineStop::None) {
                return at(cpu, pc, count, own).machine_stop();
            }
            const bool read = bus_.read_unknown();
            if (info.effect != Effect::None) {
                switch (info.effect) {
                case Effect::None: break;
                case Effect::LoadA: unknown_a_ = read; break;
                case Effect::MergeA: unknown_a_ = unknown_a_ || read; break;
                case Effect::LoadX: unknown_x_ = read; break;
                case Effect::LoadY: unknown_y_ = read; break;
                case Effect::AToX: unknown_x_ = unknown_a_; break;
                case Effect::AToY: unknown_y_ = unknown_a_; break;
                case Effect::XToA: unknown_a_ = unknown_x_; break;
                case Effect::YToA: unknown_a_ = unknown_y_; break;
                case Effect::ClearX: unknown_x_ = false; break;
                }
            }
        }
        if (cpu.pc == pc) {
            return at(cpu, pc, count, own).ended(FollowEnd::SelfJump);
        }
        if (!programs) {
            return at(cpu, pc, count, own).not_loaded();
        }
        ++own;
    }
}

}  // namespace

TAILPACK_FLATTEN FollowReport follow_program(MachineAtEntry& machine, std::uint64_t limit)
{
    Follow follow(machine, limit);
    return follow.run();
}

}  // namespace apple2
