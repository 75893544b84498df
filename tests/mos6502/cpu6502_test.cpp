// Tests of the 6502 core's two models: Klaus Dormann's functional test of
// the NMOS 6502's instruction set and his extended opcodes test of the
// 65C02's, and small programs built here for timing, decimal arithmetic,
// undefined opcodes, BRK/RTI and the bus split.
#include "mos6502/cpu6502.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "all_tests_required.h"
#include "mos6502/flat_bus.h"

namespace {

using mos6502::Cpu;
using mos6502::StepStatus;

// RAM that notes which addresses each kind of access touched, in order.
struct RecordingBus : FlatBus {
    // Four separate lists keep the order within one kind of access but not between kinds: they
    // show that JSR writes 01FD before 01FC, not whether it did so before its last fetch.
    std::vector<std::uint16_t> fetches, reads, writes, dummy_reads;
    // The tests expect only opcode and operand bytes here. Pointers, vectors and stack pulls count
    // as reads, so the two pointer bytes of JMP (ind) belong in the other list.
    std::uint8_t fetch(std::uint16_t address)
    {
        fetches.push_back(address);
        return memory[address];
    }
    std::uint8_t read(std::uint16_t address)
    {
        reads.push_back(address);
        return memory[address];
    }
    // The value is stored as well as noted, so later steps on the same bus see it.
    void write(std::uint16_t address, std::uint8_t value)
    {
        writes.push_back(address);
        memory[address] = value;
    }
    // Nothing is returned, as the processor throws the byte away; only the address can be checked.
    void dummy_read(std::uint16_t address) { dummy_reads.push_back(address); }
};

using Poke = std::pair<std::uint16_t, std::uint8_t>;

// Just above the stack page, so pushes to 0100-01FF cannot overwrite the code. It also starts a
// page, so a short branch back crosses one: 0202 - 3 is 01FF.
constexpr std::uint16_t kOrigin = 0x0200;

// One instruction at an origin, with registers and memory around it.
struct Program {
    // The test tables fill these fields by position: code, memory, x, y, s, p, origin. Several
    // share a type, so swapping two would still compile and quietly change the cases; a new field
    // belongs at the end, with a default.
    std::vector<std::uint8_t> code;
    std::vector<Poke> memory = {};
    // With S at FD the first push lands at 01FD and the first pull comes from 01FE, which is where
    // the RTS and RTI cases put their bytes.
    std::uint8_t x = 0, y = 0, s = 0xFD;
    std::uint8_t p = mos6502::FlagUnused;
    std::uint16_t origin = kOrigin;
};

// Bytes go straight into memory, not through write(), so a RecordingBus still has empty lists when
// the first step begins. The accumulator and the counters keep the Cpu's defaults; a test that
// needs other values sets them on the returned Cpu.
template <class Bus>
Cpu load(const Program& program, Bus& bus)
{
    // The cast wraps the address at FFFF, which keeps the index inside the 64 KiB.
    for (std::size_t i = 0; i < program.code.size(); ++i)
        bus.memory[static_cast<std::uint16_t>(program.origin + i)] = program.code[i];
    // Pokes come after the code, so a poke at an address the code also covers wins.
    for (const Poke& poke : program.memory)
        bus.memory[poke.first] = poke.second;
    Cpu cpu;
    cpu.pc = program.origin;
    cpu.x = program.x;
    cpu.y = program.y;
    cpu.s = program.s;
    cpu.p = program.p;
    return cpu;
}

// Comparing these strings makes a failed check print 30F0 rather than 12528, and keeps bytes from
// being printed as characters. The mask limits the text to four digits, so it fits the buffer with
// its terminator.
std::string hex(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
    return text;
}

// Klaus Dormann's tests are not ours to ship. Each is read from the folder
// that TAILPACK_TESTDATA_DIR names when the tests run, or else from the one
// the build was configured with.
std::string test_image(const char* name)
{
    const char* dir = std::getenv("TAILPACK_TESTDATA_DIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : FUNCTIONAL_TEST_DIR) + "/" + name;
}

// How a run of one of Dormann's tests from 0400 ended: at an instruction
// that jumps to itself, which marks success at one address and the failed
// test anywhere else, or at an opcode the model does not define.
struct SelfLoop {
    Cpu cpu;
    StepStatus status = StepStatus::Executed;
    std::uint16_t at = 0;
};

template <mos6502::Model M>
SelfLoop run_to_self_loop(const std::vector<std::uint8_t>& image, std::uint64_t instruction_cap)
{
    const auto bus = std::make_unique<FlatBus>();
    std::copy(image.begin(), image.end(), bus->memory.begin());
    SelfLoop run;
    run.cpu.pc = 0x0400;
    // Plain checks in the loop: an assertion per instruction would cost more
    // than the instruction.
    do {
        run.at = run.cpu.pc;
        run.status = mos6502::step<M>(run.cpu, *bus);
    } while (run.status == StepStatus::Executed && run.cpu.pc != run.at && run.cpu.instructions < instruction_cap);
    return run;
}

// The 64 KiB image of one of Dormann's tests, read into `image`; without
// its file the test is skipped, saying what it `needs` and where it looked,
// or fails when every test must run. The caller returns when it is skipped
// or has failed.
void read_dormann_image(const char* name, const std::string& needs, std::vector<std::uint8_t>& image)
{
    const std::string path = test_image(name);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        const std::string why = needs + ", not found as '" + path +
                                "': cmake -DTAILPACK_TESTDATA_DIR=FOLDER, or TAILPACK_TESTDATA_DIR=FOLDER when ctest "
                                "runs, names its folder";
        if (all_tests_required()) {
            FAIL() << "TAILPACK_REQUIRE_ALL_TESTS=1: " << why;
        }
        GTEST_SKIP() << why;
    }
    image.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    ASSERT_EQ(image.size(), 0x10000u) << path << " is not a 64 KiB image";
}

TEST(Cpu6502, PassesFunctionalTest)
{
    constexpr std::uint16_t kSuccessLoop = 0x3469;
    constexpr std::uint64_t kInstructionCap = 100'000'000;
    std::vector<std::uint8_t> image;
    read_dormann_image("6502_functional_test.bin",
                       "Cpu6502.PassesFunctionalTest needs Klaus Dormann's 6502_functional_test.bin (bin_files/ of "
                       "https://github.com/Klaus2m5/6502_65C02_functional_tests)",
                       image);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }

    const SelfLoop run = run_to_self_loop<mos6502::Model::Nmos6502>(image, kInstructionCap);
    ASSERT_EQ(run.status, StepStatus::Executed) << "undocumented opcode at " << hex(run.at);
    ASSERT_LT(run.cpu.instructions, kInstructionCap) << "no self-loop reached; pc " << hex(run.cpu.pc);
    EXPECT_EQ(hex(run.cpu.pc), hex(kSuccessLoop)) << "failed test: loop at " << hex(run.cpu.pc);
    // The whole run's counts, as they stood when the timing was checked
    // instruction by instruction below: a change to how any instruction is
    // counted or taken shows here.
    EXPECT_EQ(run.cpu.instructions, 30'646'177u);
    EXPECT_EQ(run.cpu.cycles, 96'241'367u);

    // The 65C02 runs the 6502's documented opcodes as the 6502 does (the
    // test does not look at N, V and Z after decimal arithmetic), in its
    // own cycles.
    const SelfLoop cmos = run_to_self_loop<mos6502::Model::Cmos65C02>(image, kInstructionCap);
    ASSERT_EQ(cmos.status, StepStatus::Executed) << "65C02: undefined opcode at " << hex(cmos.at);
    EXPECT_EQ(hex(cmos.cpu.pc), hex(kSuccessLoop)) << "65C02: failed test: loop at " << hex(cmos.cpu.pc);
    EXPECT_EQ(cmos.cpu.instructions, 30'646'177u);
}

TEST(Cpu65C02, PassesExtendedOpcodesTest)
{
    constexpr std::uint16_t kSuccessLoop = 0x11E0;
    constexpr std::uint64_t kInstructionCap = 100'000'000;
    std::vector<std::uint8_t> image;
    read_dormann_image(
        "65C02_extended_opcodes_test.bin",
        "Cpu65C02.PassesExtendedOpcodesTest needs Klaus Dormann's 65C02_extended_opcodes_test.bin, assembled from "
        "65C02_extended_opcodes_test.a65 of https://github.com/Klaus2m5/6502_65C02_functional_tests with "
        "rkwl_wdc_op = 2, wdc_op = 1 and skip_nop = 1 (the enhanced IIe's 65C02 has no BBR, BBS, RMB, SMB, WAI or "
        "STP)",
        image);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }

    const SelfLoop run = run_to_self_loop<mos6502::Model::Cmos65C02>(image, kInstructionCap);
    ASSERT_EQ(run.status, StepStatus::Executed) << "undefined opcode at " << hex(run.at);
    ASSERT_LT(run.cpu.instructions, kInstructionCap) << "no self-loop reached; pc " << hex(run.cpu.pc);
    EXPECT_EQ(hex(run.cpu.pc), hex(kSuccessLoop)) << "failed test: loop at " << hex(run.cpu.pc);
    // The whole run's counts, as they stood when the 65C02's own timing was
    // checked instruction by instruction below.
    EXPECT_EQ(run.cpu.instructions, 21'975'908u);
    EXPECT_EQ(run.cpu.cycles, 66'867'302u);

    // The NMOS model stops at the first opcode that the 65C02 adds.
    const SelfLoop nmos = run_to_self_loop<mos6502::Model::Nmos6502>(image, kInstructionCap);
    EXPECT_EQ(nmos.status, StepStatus::UndocumentedOpcode);
}

// One step per case: the cycle counter gives the timing, and for instructions that do not jump, pc
// less the origin gives the length.
TEST(Cpu6502, CountsCyclesAndLength)
{
    using mos6502::FlagCarry;
    using mos6502::FlagUnused;
    using mos6502::FlagZero;
    // For a branch, pc_after is the target, counted from the following instruction: BNE +10 at
    // 0200 goes to 0202 + 10 = 0212. The page is compared from there too, so BCS +20 at 02F0 goes
    // from 02F2 to 0312 and costs a fourth cycle.
    struct Case {
        const char* name;
        Program program;
        std::uint64_t cycles;
        std::uint16_t pc_after;
    };
    // The pointer at 0x10 is 0x30F0 in each case that uses it.
    const std::vector<Poke> pointer = {{0x10, 0xF0}, {0x11, 0x30}};
    // Indexed loads pay a cycle only for crossing a page: 3000 + FF stays in page 30 and takes 4,
    // 3001 + FF reaches 3100 and takes 5. Stores and INC abs,X cost the same either way. RTS pulls
    // 1233 and adds one; RTI pulls its address as it is, and from S = FD its third pull wraps to
    // 0100.
    const std::vector<Case> cases = {
        {"LDA #", {{0xA9, 0x01}}, 2, 0x0202},
        {"LDA zp", {{0xA5, 0x10}}, 3, 0x0202},
        {"LDA zp,X", {{0xB5, 0x10}, {}, 0xFF}, 4, 0x0202},
        {"LDX zp,Y", {{0xB6, 0x10}, {}, 0, 0xFF}, 4, 0x0202},
        {"LDA abs", {{0xAD, 0x00, 0x30}}, 4, 0x0203},
        {"LDA abs,X same page", {{0xBD, 0x00, 0x30}, {}, 0xFF}, 4, 0x0203},
        {"LDA abs,X page cross", {{0xBD, 0x01, 0x30}, {}, 0xFF}, 5, 0x0203},
        {"LDA abs,Y page cross", {{0xB9, 0xFF, 0x30}, {}, 0, 0x01}, 5, 0x0203},
        {"LDY abs,X page cross", {{0xBC, 0xFF, 0x30}, {}, 0x01}, 5, 0x0203},
        {"LDX abs,Y page cross", {{0xBE, 0xFF, 0x30}, {}, 0, 0x01}, 5, 0x0203},
        {"CMP abs,X page cross", {{0xDD, 0xFF, 0x30}, {}, 0x01}, 5, 0x0203},
        {"LDA (zp,X)", {{0xA1, 0x0E}, pointer, 0x02}, 6, 0x0202},
        {"LDA (zp),Y same page", {{0xB1, 0x10}, pointer, 0, 0x0F}, 5, 0x0202},
        {"LDA (zp),Y page cross", {{0xB1, 0x10}, pointer, 0, 0x10}, 6, 0x0202},
        {"STA abs,X page cross", {{0x9D, 0xFF, 0x30}, {}, 0x01}, 5, 0x0203},
        {"STA abs,Y same page", {{0x99, 0x00, 0x30}, {}, 0, 0x01}, 5, 0x0203},
        {"STA (zp),Y page cross", {{0x91, 0x10}, pointer, 0, 0x10}, 6, 0x0202},
        {"STA (zp),Y same page", {{0x91, 0x10}, pointer, 0, 0x01}, 6, 0x0202},
        {"ASL A", {{0x0A}}, 2, 0x0201},
        {"INC zp", {{0xE6, 0x10}}, 5, 0x0202},
        {"INC zp,X", {{0xF6, 0x10}, {}, 0x01}, 6, 0x0202},
        {"ROR abs", {{0x6E, 0x00, 0x30}}, 6, 0x0203},
        {"INC abs,X same page", {{0xFE, 0x00, 0x30}, {}, 0x01}, 7, 0x0203},
        {"INC abs,X page cross", {{0xFE, 0xFF, 0x30}, {}, 0x01}, 7, 0x0203},
        {"PHA", {{0x48}}, 3, 0x0201},
        {"PLA", {{0x68}}, 4, 0x0201},
        {"JMP abs", {{0x4C, 0x34, 0x12}}, 3, 0x1234},
        {"JMP (ind)", {{0x6C, 0x10, 0x00}, pointer}, 5, 0x30F0},
        {"JSR", {{0x20, 0x34, 0x12}}, 6, 0x1234},
        {"RTS", {{0x60}, {{0x01FE, 0x33}, {0x01FF, 0x12}}}, 6, 0x1234},
        {"RTI", {{0x40}, {{0x01FE, 0x00}, {0x01FF, 0x34}, {0x0100, 0x12}}, 0, 0, 0xFD}, 6, 0x1234},
        {"BRK", {{0x00}, {{0xFFFE, 0x34}, {0xFFFF, 0x12}}}, 7, 0x1234},
        {"BNE not taken", {{0xD0, 0x10}, {}, 0, 0, 0xFD, FlagUnused | FlagZero}, 2, 0x0202},
        {"BNE taken", {{0xD0, 0x10}}, 3, 0x0212},
        {"BNE taken backwards", {{0xD0, 0xFC}, {}, 0, 0, 0xFD, FlagUnused, 0x0210}, 3, 0x020E},
        {"BCS taken across a page", {{0xB0, 0x20}, {}, 0, 0, 0xFD, FlagUnused | FlagCarry, 0x02F0}, 4, 0x0312},
        {"BCC taken back across a page", {{0x90, 0xFD}}, 4, 0x01FF},
        {"BEQ to itself", {{0xF0, 0xFE}, {}, 0, 0, 0xFD, FlagUnused | FlagZero}, 3, 0x0200},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FlatBus bus;
        Cpu cpu = load(test.program, bus);
        // An assertion, because the counts below mean nothing if the instruction was not executed.
        ASSERT_EQ(mos6502::step(cpu, bus), StepStatus::Executed);
        EXPECT_EQ(cpu.cycles, test.cycles);
        EXPECT_EQ(hex(cpu.pc), hex(test.pc_after));
        EXPECT_EQ(cpu.instructions, 1u);
    }
}

// Steps every opcode once on the model; those it does not define must leave
// the Cpu as it was and write nothing. Returns how many it ran.
template <mos6502::Model M>
int run_every_opcode()
{
    int defined = 0;
    for (int opcode = 0; opcode < 256; ++opcode) {
        SCOPED_TRACE("opcode " + hex(static_cast<unsigned>(opcode)));
        const auto op = static_cast<std::uint8_t>(opcode);
        RecordingBus bus;
        Cpu cpu = load({{op, 0x10, 0x30}, {}, 0x04, 0x05, 0xF0, 0xE3}, bus);
        cpu.a = 0x81;
        cpu.cycles = 1000;
        cpu.instructions = 10;
        const Cpu before = cpu;
        const StepStatus status = mos6502::step<M>(cpu, bus);
        if (mos6502::is_defined(M, op)) {
            ++defined;
            EXPECT_EQ(status, StepStatus::Executed);
            EXPECT_EQ(cpu.instructions, 11u);
            EXPECT_GE(cpu.cycles, 1002u);
            continue;
        }
        EXPECT_EQ(status, StepStatus::UndocumentedOpcode);
        EXPECT_EQ(cpu.pc, before.pc);
        EXPECT_EQ(cpu.a, before.a);
        EXPECT_EQ(cpu.x, before.x);
        EXPECT_EQ(cpu.y, before.y);
        EXPECT_EQ(cpu.s, before.s);
        EXPECT_EQ(cpu.p, before.p);
        EXPECT_EQ(cpu.cycles, before.cycles);
        EXPECT_EQ(cpu.instructions, before.instructions);
        EXPECT_TRUE(bus.writes.empty());
    }
    return defined;
}

TEST(Cpu65C02, CountsItsOwnCycles)
{
    using mos6502::FlagCarry;
    using mos6502::FlagDecimal;
    using mos6502::FlagUnused;
    struct Case {
        const char* name;
        Program program;
        std::uint64_t nmos_cycles;  // 0: the NMOS part does not define it
        std::uint64_t cmos_cycles;
    };
    constexpr std::uint8_t kDecimal = FlagUnused | FlagDecimal;
    // The pointer at 0x10 is 0x30F0 in each case that uses it.
    const std::vector<Poke> pointer = {{0x10, 0xF0}, {0x11, 0x30}};
    // The 65C02's counts as Bruce Clark's "65C02 Opcodes" and the 65C02 data
    // sheets give them, beside the NMOS part's.
    const std::vector<Case> cases = {
        // ADC and SBC take a cycle more in decimal mode, in every mode.
        {"ADC # binary", {{0x69, 0x01}}, 2, 2},
        {"ADC # decimal", {{0x69, 0x01}, {}, 0, 0, 0xFD, kDecimal}, 2, 3},
        {"SBC zp decimal", {{0xE5, 0x10}, {}, 0, 0, 0xFD, kDecimal | FlagCarry}, 3, 4},
        {"ADC abs,X page cross decimal", {{0x7D, 0xFF, 0x30}, {}, 0x01, 0, 0xFD, kDecimal}, 5, 6},
        {"SBC (zp),Y page cross decimal", {{0xF1, 0x10}, pointer, 0, 0x10, 0xFD, kDecimal}, 6, 7},
        {"ADC (zp) decimal", {{0x72, 0x10}, pointer, 0, 0, 0xFD, kDecimal}, 0, 6},
        {"SBC (zp) binary", {{0xF2, 0x10}, pointer}, 0, 5},
        // JMP (abs) takes a cycle more, the one that carries the pointer.
        {"JMP (abs)", {{0x6C, 0x10, 0x00}, pointer}, 5, 6},
        {"JMP (abs) across a page", {{0x6C, 0xFF, 0x30}}, 5, 6},
        // ASL, LSR, ROL and ROR abs,X take 6 unless they cross a page; INC and
        // DEC abs,X keep their 7.
        {"ASL abs,X same page", {{0x1E, 0x00, 0x30}, {}, 0x01}, 7, 6},
        {"ASL abs,X page cross", {{0x1E, 0xFF, 0x30}, {}, 0x01}, 7, 7},
        {"LSR abs,X same page", {{0x5E, 0x00, 0x30}, {}, 0x01}, 7, 6},
        {"ROL abs,X same page", {{0x3E, 0x00, 0x30}, {}, 0x01}, 7, 6},
        {"ROR abs,X same page", {{0x7E, 0x00, 0x30}, {}, 0x01}, 7, 6},
        {"ROR abs,X page cross", {{0x7E, 0xFF, 0x30}, {}, 0x01}, 7, 7},
        {"INC abs,X same page", {{0xFE, 0x00, 0x30}, {}, 0x01}, 7, 7},
        {"DEC abs,X same page", {{0xDE, 0x00, 0x30}, {}, 0x01}, 7, 7},
        // The same as the NMOS part's.
        {"LDA abs,X page cross", {{0xBD, 0xFF, 0x30}, {}, 0x01}, 5, 5},
        {"STA abs,X same page", {{0x9D, 0x00, 0x30}, {}, 0x01}, 5, 5},
        {"ASL zp,X", {{0x16, 0x10}, {}, 0x01}, 6, 6},
        {"BRK", {{0x00}}, 7, 7},
        {"BCS taken across a page", {{0xB0, 0x20}, {}, 0, 0, 0xFD, FlagUnused | FlagCarry, 0x02F0}, 4, 4},
        // What the 65C02 adds.
        {"BRA", {{0x80, 0x10}}, 0, 3},
        {"BRA across a page", {{0x80, 0xFD}}, 0, 4},
        {"STZ zp", {{0x64, 0x10}}, 0, 3},
        {"STZ zp,X", {{0x74, 0x10}, {}, 0x01}, 0, 4},
        {"STZ abs", {{0x9C, 0x00, 0x30}}, 0, 4},
        {"STZ abs,X", {{0x9E, 0x00, 0x30}, {}, 0x01}, 0, 5},
        {"PHX", {{0xDA}}, 0, 3},
        {"PHY", {{0x5A}}, 0, 3},
        {"PLX", {{0xFA}}, 0, 4},
        {"PLY", {{0x7A}}, 0, 4},
        {"LDA (zp)", {{0xB2, 0x10}, pointer}, 0, 5},
        {"STA (zp)", {{0x92, 0x10}, pointer}, 0, 5},
        {"INC A", {{0x1A}}, 0, 2},
        {"DEC A", {{0x3A}}, 0, 2},
        {"TSB zp", {{0x04, 0x10}}, 0, 5},
        {"TSB abs", {{0x0C, 0x00, 0x30}}, 0, 6},
        {"TRB zp", {{0x14, 0x10}}, 0, 5},
        {"TRB abs", {{0x1C, 0x00, 0x30}}, 0, 6},
        {"BIT #", {{0x89, 0x01}}, 0, 2},
        {"BIT zp,X", {{0x34, 0x10}, {}, 0x01}, 0, 4},
        {"BIT abs,X same page", {{0x3C, 0x00, 0x30}, {}, 0x01}, 0, 4},
        {"BIT abs,X page cross", {{0x3C, 0xFF, 0x30}, {}, 0x01}, 0, 5},
        {"JMP (abs,X)", {{0x7C, 0x0E, 0x00}, pointer, 0x02}, 0, 6},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FlatBus bus;
        const Cpu start = load(test.program, bus);
        Cpu cpu = start;
        ASSERT_EQ(mos6502::step<mos6502::Model::Cmos65C02>(cpu, bus), StepStatus::Executed);
        EXPECT_EQ(cpu.cycles, test.cmos_cycles) << "on the 65C02";
        FlatBus nmos_bus;
        cpu = load(test.program, nmos_bus);
        const StepStatus nmos = mos6502::step<mos6502::Model::Nmos6502>(cpu, nmos_bus);
        if (test.nmos_cycles == 0) {
            EXPECT_EQ(nmos, StepStatus::UndocumentedOpcode);
            continue;
        }
        ASSERT_EQ(nmos, StepStatus::Executed);
        EXPECT_EQ(cpu.cycles, test.nmos_cycles) << "on the NMOS 6502";
    }
}

TEST(Cpu6502, UndocumentedOpcodesChangeNothing)
{
    EXPECT_EQ(run_every_opcode<mos6502::Model::Nmos6502>(), 151);
    for (int opcode = 0; opcode < 256; ++opcode) {
        const auto op = static_cast<std::uint8_t>(opcode);
        EXPECT_EQ(mos6502::is_defined(mos6502::Model::Nmos6502, op), mos6502::is_documented(op)) << hex(op);
    }
    // A few that are well known: 0x02 halts the NMOS part, 0xA7 is LAX,
    // 0xEB is a second SBC #, 0x1A is a one-byte NOP on the NMOS part.
    for (const std::uint8_t op : {std::uint8_t{0x02}, std::uint8_t{0xA7}, std::uint8_t{0xEB}, std::uint8_t{0x1A},
                                  std::uint8_t{0x80}, std::uint8_t{0xFF}})
        EXPECT_FALSE(mos6502::is_documented(op)) << hex(op);
}

TEST(Cpu65C02, DefinesThe6502sOpcodesAndItsOwnAndNoOthers)
{
    EXPECT_EQ(run_every_opcode<mos6502::Model::Cmos65C02>(), 151 + 27);
    for (int opcode = 0; opcode < 256; ++opcode) {
        const auto op = static_cast<std::uint8_t>(opcode);
        EXPECT_EQ(mos6502::is_defined(mos6502::Model::Cmos65C02, op),
                  mos6502::is_documented(op) || mos6502::is_added_by_65c02(op))
            << hex(op);
    }
    // RMB0, BBR0, SMB0, BBS0, WAI and STP of the Rockwell and WDC parts; 02
    // and 5C, NOPs of two and three bytes on the 65C02; A7, LAX on the NMOS
    // part.
    for (const std::uint8_t op :
         {std::uint8_t{0x07}, std::uint8_t{0x0F}, std::uint8_t{0x87}, std::uint8_t{0x8F}, std::uint8_t{0xCB},
          std::uint8_t{0xDB}, std::uint8_t{0x02}, std::uint8_t{0x5C}, std::uint8_t{0xA7}})
        EXPECT_FALSE(mos6502::is_defined(mos6502::Model::Cmos65C02, op)) << hex(op);
}

TEST(Cpu6502, TheOpcodesThe65C02AddsAreTheEnhancedIIesAndNoOthers)
{
    // As the 65C02 data sheets list them, without the Rockwell and WDC bit
    // instructions (RMB, SMB, BBR, BBS) and WAI and STP, which the enhanced
    // IIe's 65C02 lacks.
    const std::vector<std::pair<const char*, std::uint8_t>> added = {
        {"BRA", 0x80},       {"STZ zp", 0x64},      {"STZ zp,X", 0x74}, {"STZ abs", 0x9C},  {"STZ abs,X", 0x9E},
        {"PHX", 0xDA},       {"PHY", 0x5A},         {"PLX", 0xFA},      {"PLY", 0x7A},      {"ORA (zp)", 0x12},
        {"AND (zp)", 0x32},  {"EOR (zp)", 0x52},    {"ADC (zp)", 0x72}, {"STA (zp)", 0x92}, {"LDA (zp)", 0xB2},
        {"CMP (zp)", 0xD2},  {"SBC (zp)", 0xF2},    {"INC A", 0x1A},    {"DEC A", 0x3A},    {"TSB zp", 0x04},
        {"TSB abs", 0x0C},   {"TRB zp", 0x14},      {"TRB abs", 0x1C},  {"BIT #", 0x89},    {"BIT zp,X", 0x34},
        {"BIT abs,X", 0x3C}, {"JMP (abs,X)", 0x7C},
    };
    // All 256 opcodes are asked, not just the 27 listed, so one wrongly claimed as added fails as
    // well.
    for (int opcode = 0; opcode < 256; ++opcode) {
        const auto op = static_cast<std::uint8_t>(opcode);
        const auto named =
            std::find_if(added.begin(), added.end(), [op](const auto& entry) { return entry.second == op; });
        // A failure message with a name means a listed opcode was missed; a bare number means one
        // was claimed that is not in the list.
        EXPECT_EQ(mos6502::is_added_by_65c02(op), named != added.end())
            << hex(op) << (named != added.end() ? std::string(" ") + named->first : std::string());
    }
}

TEST(Cpu6502, DecimalAndBinaryArithmetic)
{
    using mos6502::FlagCarry;
    using mos6502::FlagNegative;
    using mos6502::FlagOverflow;
    using mos6502::FlagZero;
    constexpr std::uint8_t kAdc = 0x69, kSbc = 0xE9;  // immediate
    constexpr std::uint8_t kFlags = FlagNegative | FlagOverflow | FlagZero | FlagCarry;
    struct Case {
        std::uint8_t opcode;
        bool decimal;
        std::uint8_t a, operand;
        bool carry_in;
        std::uint8_t result, flags;  // flags: N V Z C only
        std::uint8_t cmos_flags;     // the 65C02's, for the same result
    };
    const std::vector<Case> cases = {
        {kAdc, true, 0x15, 0x27, false, 0x42, 0, 0},
        {kAdc, true, 0x12, 0x34, true, 0x47, 0, 0},
        // The 65C02 sets N and Z from the result, V as the NMOS part does.
        {kAdc, true, 0x58, 0x46, true, 0x05, FlagCarry | FlagNegative | FlagOverflow, FlagCarry | FlagOverflow},
        // The NMOS part's Z comes from the binary sum 0x9A and N from the
        // half-adjusted 0xA0: 99 + 1 gives 00 with Z clear and N set.
        {kAdc, true, 0x99, 0x01, false, 0x00, FlagCarry | FlagNegative, FlagCarry | FlagZero},
        {kAdc, true, 0x50, 0x50, false, 0x00, FlagCarry | FlagNegative | FlagOverflow,
         FlagCarry | FlagZero | FlagOverflow},
        {kAdc, false, 0x15, 0x27, false, 0x3C, 0, 0},
        {kAdc, false, 0x7F, 0x01, false, 0x80, FlagNegative | FlagOverflow, FlagNegative | FlagOverflow},
        {kAdc, false, 0xFF, 0x01, false, 0x00, FlagCarry | FlagZero, FlagCarry | FlagZero},
        {kSbc, true, 0x46, 0x12, true, 0x34, FlagCarry, FlagCarry},
        {kSbc, true, 0x40, 0x13, true, 0x27, FlagCarry, FlagCarry},
        {kSbc, true, 0x32, 0x02, false, 0x29, FlagCarry, FlagCarry},
        {kSbc, true, 0x12, 0x21, true, 0x91, FlagNegative, FlagNegative},
        {kSbc, true, 0x00, 0x01, true, 0x99, FlagNegative, FlagNegative},
        {kSbc, true, 0x21, 0x21, true, 0x00, FlagCarry | FlagZero, FlagCarry | FlagZero},
        // 00 - 80 is 20: the binary difference 0x80 gives the NMOS part N.
        {kSbc, true, 0x00, 0x80, true, 0x20, FlagNegative | FlagOverflow, FlagOverflow},
        {kSbc, false, 0x40, 0x13, true, 0x2D, FlagCarry, FlagCarry},
        {kSbc, false, 0x80, 0x01, true, 0x7F, FlagCarry | FlagOverflow, FlagCarry | FlagOverflow},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE((test.opcode == kAdc ? "ADC " : "SBC ") + hex(test.a) + " " + hex(test.operand) +
                     (test.carry_in ? " C" : "") + (test.decimal ? " D" : ""));
        FlatBus bus;
        Program program{{test.opcode, test.operand}};
        program.p = static_cast<std::uint8_t>(mos6502::FlagUnused | (test.decimal ? mos6502::FlagDecimal : 0) |
                                              (test.carry_in ? FlagCarry : 0));
        Cpu cpu = load(program, bus);
        cpu.a = test.a;
        const Cpu start = cpu;
        ASSERT_EQ(mos6502::step(cpu, bus), StepStatus::Executed);
        EXPECT_EQ(hex(cpu.a), hex(test.result));
        EXPECT_EQ(hex(cpu.p & kFlags), hex(test.flags));
        EXPECT_EQ(cpu.p & mos6502::FlagDecimal, test.decimal ? mos6502::FlagDecimal : 0);

        cpu = start;
        ASSERT_EQ(mos6502::step<mos6502::Model::Cmos65C02>(cpu, bus), StepStatus::Executed);
        EXPECT_EQ(hex(cpu.a), hex(test.result)) << "on the 65C02";
        EXPECT_EQ(hex(cpu.p & kFlags), hex(test.cmos_flags)) << "on the 65C02";
        EXPECT_EQ(cpu.p & mos6502::FlagDecimal, test.decimal ? mos6502::FlagDecimal : 0);
    }
}

// BRK at 0200 goes through the vector at FFFE to 3000, where an RTI waits, so the two steps make a
// round trip that must restore pc, S and the flags.
TEST(Cpu6502, BrkAndRtiGoThroughTheIrqVector)
{
    using namespace mos6502;
    FlatBus bus;
    Cpu cpu = load({{0x00, 0xEA},
                    {{0xFFFE, 0x00}, {0xFFFF, 0x30}, {0x3000, 0x40}},
                    0,
                    0,
                    0xFD,
                    FlagUnused | FlagDecimal | FlagCarry},
                   bus);
    ASSERT_EQ(step(cpu, bus), StepStatus::Executed);
    EXPECT_EQ(hex(cpu.pc), "3000");
    // Three pushes: the two bytes of the return address, then the flags.
    EXPECT_EQ(cpu.s, 0xFA);
    EXPECT_EQ(bus.memory[0x01FD], 0x02);  // return address 0x0202, past the padding byte
    EXPECT_EQ(bus.memory[0x01FC], 0x02);
    // Break is set only in the pushed copy, and Interrupt is missing from it because the flags are
    // pushed before BRK sets that one.
    EXPECT_EQ(bus.memory[0x01FB], FlagUnused | FlagBreak | FlagDecimal | FlagCarry);
    // Decimal survives, as on the NMOS part; a 65C02 would clear it here.
    EXPECT_EQ(cpu.p, FlagUnused | FlagInterrupt | FlagDecimal | FlagCarry);

    ASSERT_EQ(step(cpu, bus), StepStatus::Executed);  // RTI
    EXPECT_EQ(hex(cpu.pc), "0202");
    EXPECT_EQ(cpu.s, 0xFD);
    // The pulled Break bit is dropped, and Interrupt is clear again because the pushed copy had it
    // clear.
    EXPECT_EQ(cpu.p, FlagUnused | FlagDecimal | FlagCarry);
}

TEST(Cpu65C02, BrkClearsDecimalModeAndRtiTakesItBack)
{
    using namespace mos6502;
    FlatBus bus;
    Cpu cpu = load({{0x00, 0xEA},
                    {{0xFFFE, 0x00}, {0xFFFF, 0x30}, {0x3000, 0x40}},
                    0,
                    0,
                    0xFD,
                    FlagUnused | FlagDecimal | FlagCarry},
                   bus);
    ASSERT_EQ(step<Model::Cmos65C02>(cpu, bus), StepStatus::Executed);
    EXPECT_EQ(hex(cpu.pc), "3000");
    EXPECT_EQ(bus.memory[0x01FB], FlagUnused | FlagBreak | FlagDecimal | FlagCarry);
    EXPECT_EQ(cpu.p, FlagUnused | FlagInterrupt | FlagCarry);
    EXPECT_EQ(cpu.cycles, 7u);

    ASSERT_EQ(step<Model::Cmos65C02>(cpu, bus), StepStatus::Executed);  // RTI
    EXPECT_EQ(hex(cpu.pc), "0202");
    EXPECT_EQ(cpu.p, FlagUnused | FlagDecimal | FlagCarry);
}

TEST(Cpu6502, SplitsFetchesReadsAndWrites)
{
    using Addresses = std::vector<std::uint16_t>;
    struct Case {
        const char* name;
        Program program;
        Addresses fetches, reads, writes;
        // Left out, this means that no dummy read may be reported. The cases expect them from
        // taken branches alone, so reporting one for, say, an indexed load across a page would
        // fail here.
        Addresses dummy_reads = {};
    };
    const Addresses opcode = {0x0200}, two = {0x0200, 0x0201}, three = {0x0200, 0x0201, 0x0202};
    // Wrapping is the point of several cases. LDA (FE,X) with X = 1 takes its pointer from 00FF
    // and 0000, not 0100; JMP (30FF) takes its high byte from 3000, not 3100. PHA with S = 00
    // writes 0100, and PLA with S = FF steps to 00 first and reads the same address. BNE F0 at
    // 0200 aims at 01F2, so its second dummy read is at 02F2.
    const std::vector<Case> cases = {
        {"LDA abs", {{0xAD, 0x34, 0x12}}, three, {0x1234}, {}},
        {"STA (zp),Y", {{0x91, 0x10}, {{0x10, 0x00}, {0x11, 0x30}}, 0, 0x05}, two, {0x10, 0x11}, {0x3005}},
        {"LDA (zp,X) wraps in page zero",
         {{0xA1, 0xFE}, {{0xFF, 0x34}, {0x00, 0x12}}, 0x01},
         two,
         {0x00FF, 0x0000, 0x1234},
         {}},
        {"LDA zp,X wraps in page zero", {{0xB5, 0xF0}, {}, 0x20}, two, {0x0010}, {}},
        {"LDA abs,Y carries into the next page", {{0xB9, 0xFF, 0x30}, {}, 0, 0x02}, three, {0x3101}, {}},
        {"INC zp reads once, writes once", {{0xE6, 0x10}}, two, {0x0010}, {0x0010}},
        {"JMP (ind) keeps to the pointer's page", {{0x6C, 0xFF, 0x30}}, three, {0x30FF, 0x3000}, {}},
        {"JSR", {{0x20, 0x00, 0x30}}, three, {}, {0x01FD, 0x01FC}},
        {"RTS", {{0x60}}, opcode, {0x01FE, 0x01FF}, {}},
        {"BRK", {{0x00}}, opcode, {0xFFFE, 0xFFFF}, {0x01FD, 0x01FC, 0x01FB}},
        {"PHA wraps the stack", {{0x48}, {}, 0, 0, 0x00}, opcode, {}, {0x0100}},
        {"PLA wraps the stack", {{0x68}, {}, 0, 0, 0xFF}, opcode, {0x0100}, {}},
        {"TAX", {{0xAA}}, opcode, {}, {}},
        // A taken branch reads the byte after it, and when it crosses a
        // page the target's low byte in that byte's page.
        {"BNE taken", {{0xD0, 0x10}}, two, {}, {}, {0x0202}},
        {"BNE not taken", {{0xD0, 0x10}, {}, 0, 0, 0xFD, mos6502::FlagUnused | mos6502::FlagZero}, two, {}, {}, {}},
        {"BNE back across a page", {{0xD0, 0xF0}}, two, {}, {}, {0x0202, 0x02F2}},
        {"BNE on across a page",
         {{0xD0, 0x20}, {}, 0, 0, 0xFD, mos6502::FlagUnused, 0x02E0},
         {0x02E0, 0x02E1},
         {},
         {},
         {0x02E2, 0x0202}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RecordingBus bus;
        Cpu cpu = load(test.program, bus);
        ASSERT_EQ(mos6502::step(cpu, bus), StepStatus::Executed);
        // Whole lists are compared, so an extra, missing or reordered access fails, not only a
        // wrong address.
        EXPECT_EQ(bus.fetches, test.fetches);
        EXPECT_EQ(bus.reads, test.reads);
        EXPECT_EQ(bus.writes, test.writes);
        EXPECT_EQ(bus.dummy_reads, test.dummy_reads);
    }
}

TEST(Cpu65C02, SplitsFetchesReadsAndWrites)
{
    using Addresses = std::vector<std::uint16_t>;
    struct Case {
        const char* name;
        Program program;
        Addresses fetches, reads, writes;
        Addresses dummy_reads = {};
    };
    const Addresses opcode = {0x0200}, two = {0x0200, 0x0201}, three = {0x0200, 0x0201, 0x0202};
    const std::vector<Case> cases = {
        {"JMP (ind) carries into the next page", {{0x6C, 0xFF, 0x30}}, three, {0x30FF, 0x3100}, {}},
        {"JMP (abs,X) carries", {{0x7C, 0xFF, 0x30}, {}, 0x01}, three, {0x3100, 0x3101}, {}},
        {"LDA (zp) wraps in page zero",
         {{0xB2, 0xFF}, {{0xFF, 0x34}, {0x00, 0x12}}},
         two,
         {0x00FF, 0x0000, 0x1234},
         {}},
        {"STA (zp)", {{0x92, 0x10}, {{0x10, 0x00}, {0x11, 0x30}}}, two, {0x0010, 0x0011}, {0x3000}},
        {"TSB abs reads once, writes once", {{0x0C, 0x34, 0x12}}, three, {0x1234}, {0x1234}},
        {"TRB zp reads once, writes once", {{0x14, 0x10}}, two, {0x0010}, {0x0010}},
        {"STZ abs,X carries", {{0x9E, 0xFF, 0x30}, {}, 0x02}, three, {}, {0x3101}},
        {"PHX", {{0xDA}}, opcode, {}, {0x01FD}},
        {"PLY", {{0x7A}}, opcode, {0x01FE}, {}},
        {"BIT abs,X", {{0x3C, 0xFF, 0x30}, {}, 0x01}, three, {0x3100}, {}},
        // A taken branch reads the byte after it, and when it crosses a
        // page that byte again: the 65C02 puts no half-made address on the
        // bus.
        {"BRA", {{0x80, 0x10}}, two, {}, {}, {0x0202}},
        {"BNE taken", {{0xD0, 0x10}}, two, {}, {}, {0x0202}},
        {"BNE back across a page", {{0xD0, 0xF0}}, two, {}, {}, {0x0202, 0x0202}},
        {"BRA on across a page",
         {{0x80, 0x20}, {}, 0, 0, 0xFD, mos6502::FlagUnused, 0x02E0},
         {0x02E0, 0x02E1},
         {},
         {},
         {0x02E2, 0x02E2}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RecordingBus bus;
        Cpu cpu = load(test.program, bus);
        ASSERT_EQ(mos6502::step<mos6502::Model::Cmos65C02>(cpu, bus), StepStatus::Executed);
        EXPECT_EQ(bus.fetches, test.fetches);
        EXPECT_EQ(bus.reads, test.reads);
        EXPECT_EQ(bus.writes, test.writes);
        EXPECT_EQ(bus.dummy_reads, test.dummy_reads);
    }
}

TEST(Cpu65C02, ItsOwnInstructionsDoWhatTheDataSheetsSay)
{
    using mos6502::FlagCarry;
    using mos6502::FlagNegative;
    using mos6502::FlagOverflow;
    using mos6502::FlagUnused;
    using mos6502::FlagZero;
    struct Case {
        const char* name;
        Program program;
        std::uint8_t a;
        // What the instruction leaves: the registers, the flags and the byte
        // at 0x3000 (0x30 at its start); the pc.
        std::uint8_t a_after, x_after, y_after, p_after, byte_3000;
        std::uint16_t pc_after;
    };
    constexpr std::uint8_t kP = FlagUnused;
    // 0x10/0x11 point at 0x3000 in each case that uses them.
    const std::vector<Poke> pointer = {{0x10, 0x00}, {0x11, 0x30}};
    const std::vector<Case> cases = {
        {"STZ abs", {{0x9C, 0x00, 0x30}}, 0x55, 0x55, 0, 0, kP, 0x00, 0x0203},
        {"STZ zp,X", {{0x74, 0x0F}, {{0x10, 0x77}}, 0x01}, 0x55, 0x55, 0x01, 0, kP, 0x30, 0x0202},
        {"TSB sets A's bits, Z from A AND memory", {{0x0C, 0x00, 0x30}}, 0x0F, 0x0F, 0, 0, kP | FlagZero, 0x3F, 0x0203},
        {"TRB clears A's bits", {{0x1C, 0x00, 0x30}}, 0x31, 0x31, 0, 0, kP, 0x00, 0x0203},
        {"BIT # sets only Z", {{0x89, 0xC0}}, 0x01, 0x01, 0, 0, kP | FlagZero, 0x30, 0x0202},
        {"BIT abs,X sets N and V from memory",
         {{0x3C, 0xFF, 0x2F}, {{0x3000, 0xC1}}, 0x01},
         0x01,
         0x01,
         0x01,
         0,
         kP | FlagNegative | FlagOverflow,
         0xC1,
         0x0203},
        {"BIT zp,X", {{0x34, 0x0F}, {{0x10, 0x40}}, 0x01}, 0x40, 0x40, 0x01, 0, kP | FlagOverflow, 0x30, 0x0202},
        {"INC A", {{0x1A}}, 0xFF, 0x00, 0, 0, kP | FlagZero, 0x30, 0x0201},
        {"DEC A", {{0x3A}}, 0x00, 0xFF, 0, 0, kP | FlagNegative, 0x30, 0x0201},
        {"PLX", {{0xFA}, {{0x01FE, 0x80}}}, 0x00, 0x00, 0x80, 0, kP | FlagNegative, 0x30, 0x0201},
        {"PLY", {{0x7A}, {{0x01FE, 0x00}}, 0, 0x33}, 0x00, 0x00, 0, 0x00, kP | FlagZero, 0x30, 0x0201},
        {"LDA (zp)", {{0xB2, 0x10}, pointer, 0, 0x05}, 0x00, 0x30, 0, 0x05, kP, 0x30, 0x0202},
        {"ORA (zp)", {{0x12, 0x10}, pointer}, 0x81, 0xB1, 0, 0, kP | FlagNegative, 0x30, 0x0202},
        {"AND (zp)", {{0x32, 0x10}, pointer}, 0x0F, 0x00, 0, 0, kP | FlagZero, 0x30, 0x0202},
        {"EOR (zp)", {{0x52, 0x10}, pointer}, 0x31, 0x01, 0, 0, kP, 0x30, 0x0202},
        {"ADC (zp)", {{0x72, 0x10}, pointer}, 0x01, 0x31, 0, 0, kP, 0x30, 0x0202},
        {"SBC (zp)",
         {{0xF2, 0x10}, pointer, 0, 0, 0xFD, kP | FlagCarry},
         0x31,
         0x01,
         0,
         0,
         kP | FlagCarry,
         0x30,
         0x0202},
        {"CMP (zp)", {{0xD2, 0x10}, pointer}, 0x30, 0x30, 0, 0, kP | FlagZero | FlagCarry, 0x30, 0x0202},
        {"STA (zp)", {{0x92, 0x10}, pointer}, 0x99, 0x99, 0, 0, kP, 0x99, 0x0202},
        {"BRA", {{0x80, 0xFE}}, 0x00, 0x00, 0, 0, kP, 0x30, 0x0200},
        {"JMP (abs,X)",
         {{0x7C, 0xFE, 0x2F}, {{0x3000, 0x34}, {0x3001, 0x12}}, 0x02},
         0x00,
         0x00,
         0x02,
         0,
         kP,
         0x34,
         0x1234},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FlatBus bus;
        bus.memory[0x3000] = 0x30;
        Cpu cpu = load(test.program, bus);
        cpu.a = test.a;
        ASSERT_EQ(mos6502::step<mos6502::Model::Cmos65C02>(cpu, bus), StepStatus::Executed);
        EXPECT_EQ(hex(cpu.a), hex(test.a_after));
        EXPECT_EQ(hex(cpu.x), hex(test.x_after));
        EXPECT_EQ(hex(cpu.y), hex(test.y_after));
        EXPECT_EQ(hex(cpu.p), hex(test.p_after));
        EXPECT_EQ(hex(bus.memory[0x3000]), hex(test.byte_3000));
        EXPECT_EQ(hex(cpu.pc), hex(test.pc_after));
    }
}

}  // namespace
