// How fast the 6502 core runs on a flat 64 KiB RAM bus, in emulated
// instructions per second, with step inlined into the run loop and the
// registers in a local copy of the Cpu, as the Apple II check runs it. It
// runs two loops for a number of instructions each, 300 million unless the
// first argument says otherwise:
//   - a block copy of the kind an unpacker ends with (LDA (zp),Y / STA (zp),Y
//     / INY / BNE, then INC zp, JSR/RTS and ADC once a page);
//   - the mix of the real unpackers, which spend their time otherwise: code
//     in the stack page, a bit buffer shifted in page zero (ASL zp, and a
//     JSR to refill it with LDA (zp),Y / INC zp / ROL A), pointers stepped by
//     INC zp and ADC, and bytes copied by (zp),Y, a literal from the packed
//     data or two from the output a page back. It makes 16 KB of output
//     over and over.
// The mix runs a second time on the Apple II check's memory map, whose marks
// and counts it then pays for as the check does.
// Given the path of the 6502 functional test image as the second argument it
// also times that test from 0x0400 to its self-loop. Given the path of the
// 65C02 extended opcodes test image as the third, it runs the copy loop and
// the mix on the map again on the 65C02 model, and times that test.
//
//     build/release/bench/cpu_speed [instructions [6502_functional_test.bin
//                                   [65C02_extended_opcodes_test.bin]]]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "apple2/memory_map.h"
#include "common/compiler.h"
#include "mos6502/cpu6502.h"
#include "mos6502/flat_bus.h"

namespace {

enum class Stop { Limit, SelfLoop, Undocumented };

// Runs until the instruction count reaches limit, an instruction jumps to
// itself, or an undocumented opcode; leaves pc at the instruction that
// stopped it.
template <mos6502::Model M, class Bus>
TAILPACK_FLATTEN Stop run(mos6502::Cpu& state, Bus& bus, std::uint64_t limit)
{
    mos6502::Cpu cpu = state;
    Stop stop = Stop::Limit;
    while (cpu.instructions < limit) {
        const std::uint16_t before = cpu.pc;
        if (mos6502::step<M>(cpu, bus) != mos6502::StepStatus::Executed) {
            stop = Stop::Undocumented;
            break;
        }
        if (cpu.pc == before) {
            stop = Stop::SelfLoop;
            break;
        }
    }
    state = cpu;
    return stop;
}

constexpr std::uint16_t kLoopOrigin = 0x0200;
constexpr std::uint16_t kSource = 0x0800, kDestination = 0x6800;
constexpr int kPages = 0x60;

// Copies 0x60 pages from 0x0800 to 0x6800, over and over; 0xF4 counts pages.
const std::uint8_t kCopyLoop[] = {
    0xA2, kPages,  // 0200 start: LDX #$60
    0xA9, kSource >> 8,
    0x85, 0xF1,  // 0202        LDA #$08 / STA $F1
    0xA9, kDestination >> 8,
    0x85, 0xF3,  // 0206   LDA #$68 / STA $F3
    0xA0, 0x00,
    0x84, 0xF0,
    0x84, 0xF2,  // 020A   LDY #0 / STY $F0 / STY $F2
    0xB1, 0xF0,  // 0210 copy:  LDA ($F0),Y
    0x91, 0xF2,  // 0212        STA ($F2),Y
    0xC8,        // 0214        INY
    0xD0, 0xF9,  // 0215        BNE copy
    0x20, 0x20,
    0x02,        // 0217        JSR next
    0xCA,        // 021A        DEX
    0xD0, 0xF3,  // 021B        BNE copy
    0x4C, 0x00,
    0x02,  // 021D        JMP start
    0xE6, 0xF1,
    0xE6, 0xF3,  // 0220 next:  INC $F1 / INC $F3
    0x18, 0xA5,
    0xF4, 0x69,
    0x01, 0x85,
    0xF4,  // 0224 CLC / LDA $F4 / ADC #1 / STA $F4
    0x60,  // 022B        RTS
};

// The unpacker's mix, at 0100. Page zero: AE/AF the packed data (from
// 0800), 9E/9F the output (from 6800), FD/FE the output a page back, A7 the
// bit buffer (a 1 after its last bit), A8 the pages left to make.
constexpr std::uint16_t kMixOrigin = 0x0100;
constexpr std::uint16_t kMixOutput = 0x6800;
constexpr unsigned kMixPages = 0x40;
const std::uint8_t kUnpackerMix[] = {
    0xA9, 0x00, 0x85, 0xAE,  // 0100 start:  LDA #$00 / STA $AE
    0xA9, 0x08, 0x85, 0xAF,  // 0104         LDA #$08 / STA $AF
    0xA9, 0x00, 0x85, 0x9E,  // 0108         LDA #$00 / STA $9E
    0x85, 0xFD,              // 010C         STA $FD
    0xA9, 0x68, 0x85, 0x9F,  // 010E         LDA #$68 / STA $9F
    0xA9, 0x67, 0x85, 0xFE,  // 0112         LDA #$67 / STA $FE
    0xA9, 0x80, 0x85, 0xA7,  // 0116         LDA #$80 / STA $A7
    0xA9, 0x40,              // 011A         LDA #$40 (kMixPages)
    0x85, 0xA8,              // 011C         STA $A8
    0xA0, 0x00,              // 011E next:   LDY #0
    0x06, 0xA7,              // 0120         ASL $A7
    0xD0, 0x03,              // 0122         BNE have
    0x20, 0x5A, 0x01,        // 0124         JSR refill
    0xB0, 0x12,              // 0127 have:   BCS match
    0xB1, 0xAE,              // 0129         LDA ($AE),Y      a literal
    0x91, 0x9E,              // 012B         STA ($9E),Y
    0xE6, 0xAE,              // 012D         INC $AE
    0xD0, 0x02,              // 012F         BNE +2
    0xE6, 0xAF,              // 0131         INC $AF
    0xE6, 0x9E,              // 0133         INC $9E
    0xE6, 0xFD,              // 0135         INC $FD
    0xD0, 0xE5,              // 0137         BNE next
    0xF0, 0x14,              // 0139         BEQ page
    0xB1, 0xFD,              // 013B match:  LDA ($FD),Y      two bytes from a page back
    0x91, 0x9E,              // 013D         STA ($9E),Y
    0xC8,                    // 013F         INY
    0xB1, 0xFD,              // 0140         LDA ($FD),Y
    0x91, 0x9E,              // 0142         STA ($9E),Y
    0x18, 0xA5, 0x9E,        // 0144         CLC / LDA $9E
    0x69, 0x02,              // 0147         ADC #2
    0x85, 0x9E, 0x85, 0xFD,  // 0149         STA $9E / STA $FD
    0x90, 0xCF,              // 014D         BCC next
    0xE6, 0x9F, 0xE6, 0xFE,  // 014F page:   INC $9F / INC $FE
    0xC6, 0xA8,              // 0153         DEC $A8
    0xD0, 0xC7,              // 0155         BNE next
    0x4C, 0x00, 0x01,        // 0157         JMP start
    0xB1, 0xAE,              // 015A refill: LDA ($AE),Y      Y is 0
    0xE6, 0xAE,              // 015C         INC $AE
    0xD0, 0x02,              // 015E         BNE +2
    0xE6, 0xAF,              // 0160         INC $AF
    0x38, 0x2A,              // 0162         SEC / ROL A
    0x85, 0xA7,              // 0164         STA $A7
    0x60,                    // 0166         RTS
};

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void print_rate(const char* what, const mos6502::Cpu& cpu, double seconds)
{
    std::printf("%s: %llu instructions, %llu cycles in %.3f s: %.1f million instructions/s"
                " (%.0f MHz 6502)\n",
                what, static_cast<unsigned long long>(cpu.instructions), static_cast<unsigned long long>(cpu.cycles),
                seconds, static_cast<double>(cpu.instructions) / seconds / 1e6,
                static_cast<double>(cpu.cycles) / seconds / 1e6);
}

using mos6502::Model;

// The name of a run: the model's, for the 65C02.
template <Model M>
const char* named(const char* what, const char* on_65c02)
{
    return M == Model::Cmos65C02 ? on_65c02 : what;
}

template <Model M>
int run_copy_loop(std::uint64_t instructions)
{
    const auto memory = std::make_unique<FlatBus>();
    for (std::size_t i = 0; i < sizeof kCopyLoop; ++i)
        memory->memory[kLoopOrigin + i] = kCopyLoop[i];
    for (unsigned i = 0; i < kPages * 256u; ++i)
        memory->memory[kSource + i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    mos6502::Cpu cpu;
    cpu.pc = kLoopOrigin;
    const auto start = std::chrono::steady_clock::now();
    const char* const name = named<M>("copy loop", "65C02 copy loop");
    if (run<M>(cpu, *memory, instructions) != Stop::Limit) {
        std::fprintf(stderr, "%s: stopped at %04X\n", name, cpu.pc);
        return 1;
    }
    print_rate(name, cpu, seconds_since(start));
    for (unsigned i = 0; i < 256; ++i) {
        if (memory->memory[kDestination + i] != memory->memory[kSource + i]) {
            std::fprintf(stderr, "%s: byte %04X was not copied\n", name, kDestination + i);
            return 1;
        }
    }
    return 0;
}

// What one pass of the mix makes at 6800, worked out here from the same
// packed data, to check the core's output against.
std::vector<std::uint8_t> mix_output(std::vector<std::uint8_t> memory)
{
    unsigned source = 0x0800, output = kMixOutput;
    unsigned bits = 0x80;
    while (output < kMixOutput + kMixPages * 256) {
        bool carry = (bits & 0x80) != 0;
        bits = (bits << 1) & 0xFF;
        if (bits == 0) {
            const unsigned byte = memory[source++];
            carry = (byte & 0x80) != 0;
            bits = ((byte << 1) | 1) & 0xFF;
        }
        if (!carry) {
            memory[output] = memory[source++];
            output += 1;
        } else {
            memory[output] = memory[output - 256];
            memory[output + 1] = memory[output + 1 - 256];
            output += 2;
        }
    }
    return memory;
}

// The 64 KB the mix starts from: its loop in the stack page and, from 0800,
// packed bytes that a fixed generator makes, the same on every run.
std::vector<std::uint8_t> mix_memory()
{
    std::vector<std::uint8_t> memory(0x10000);
    std::copy(std::begin(kUnpackerMix), std::end(kUnpackerMix), memory.begin() + kMixOrigin);
    std::uint32_t state = 1;
    for (unsigned i = 0x0800; i < kMixOutput; ++i) {
        state = state * 1103515245u + 12345u;
        memory[i] = static_cast<std::uint8_t>(state >> 16);
    }
    return memory;
}

int run_unpacker_mix(std::uint64_t instructions)
{
    const auto memory = std::make_unique<FlatBus>();
    const std::vector<std::uint8_t> packed = mix_memory();
    std::copy(packed.begin(), packed.end(), memory->memory.begin());
    const std::vector<std::uint8_t> expected = mix_output(packed);
    mos6502::Cpu cpu;
    cpu.pc = kMixOrigin;
    cpu.s = 0xFF;
    const auto start = std::chrono::steady_clock::now();
    if (run<Model::Nmos6502>(cpu, *memory, instructions) != Stop::Limit) {
        std::fprintf(stderr, "unpacker mix: stopped at %04X\n", cpu.pc);
        return 1;
    }
    print_rate("unpacker mix", cpu, seconds_since(start));
    // A pass takes under 200,000 instructions; after the first, each makes
    // the same output again.
    if (instructions >= 1'000'000 &&
        !std::equal(expected.begin() + kMixOutput, expected.begin() + kMixOutput + kMixPages * 256,
                    memory->memory.begin() + kMixOutput)) {
        std::fprintf(stderr, "unpacker mix: the output differs from what the loop should make\n");
        return 1;
    }
    return 0;
}

// The same mix on the Apple II check's memory map, with free RAM at 00 as
// in the check's first run and the 16 KB output as the image it counts.
template <Model M>
int run_unpacker_mix_on_map(std::uint64_t instructions)
{
    const std::vector<std::uint8_t> packed = mix_memory();
    const std::vector<std::uint8_t> expected = mix_output(packed);
    const auto map = std::make_unique<apple2::MemoryMap>(expected.data() + kMixOutput, kMixOutput, kMixPages * 256,
                                                         nullptr, 0, apple2::FreeRamFill::Zero);
    for (unsigned i = kMixOrigin; i < kMixOutput; ++i) {
        if (i < kMixOrigin + sizeof kUnpackerMix || i >= 0x0800)
            map->load(static_cast<std::uint16_t>(i), packed[i]);
    }
    mos6502::Cpu cpu;
    cpu.pc = kMixOrigin;
    cpu.s = 0xFF;
    const auto start = std::chrono::steady_clock::now();
    const char* const name = named<M>("unpacker mix on the Apple II map", "65C02 unpacker mix on the Apple II map");
    if (run<M>(cpu, *map, instructions) != Stop::Limit) {
        std::fprintf(stderr, "%s: stopped at %04X\n", name, cpu.pc);
        return 1;
    }
    print_rate(name, cpu, seconds_since(start));
    if (instructions >= 1'000'000 && !map->image_in_place()) {
        std::fprintf(stderr, "%s: the output differs from what the loop should make\n", name);
        return 1;
    }
    return 0;
}

// Times one of Klaus Dormann's tests from 0400 to its self-loop, which is at
// success on the model.
template <Model M>
int run_functional_test(const char* path, std::uint16_t success)
{
    const char* const name = named<M>("functional test", "65C02 extended opcodes test");
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file || image.size() != 0x10000) {
        std::fprintf(stderr, "%s: not a readable 64 KiB image\n", path);
        return 1;
    }
    const auto memory = std::make_unique<FlatBus>();
    std::copy(image.begin(), image.end(), memory->memory.begin());
    mos6502::Cpu cpu;
    cpu.pc = 0x0400;
    const auto start = std::chrono::steady_clock::now();
    if (run<M>(cpu, *memory, 100'000'000) == Stop::Undocumented) {
        std::fprintf(stderr, "%s: undocumented opcode at %04X\n", name, cpu.pc);
        return 1;
    }
    const double seconds = seconds_since(start);
    print_rate(name, cpu, seconds);
    std::printf("%s: self-loop at %04X (%s)\n", name, cpu.pc, cpu.pc == success ? "passed" : "failed");
    return cpu.pc == success ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::uint64_t instructions = 300'000'000;
    if (argc > 1) {
        char* end = nullptr;
        instructions = std::strtoull(argv[1], &end, 10);
        if (*end != '\0' || instructions == 0) {
            std::fprintf(stderr, "usage: cpu_speed [instructions [6502_functional_test.bin "
                                 "[65C02_extended_opcodes_test.bin]]]\n");
            return 2;
        }
    }
    int status = run_copy_loop<Model::Nmos6502>(instructions);
    if (status == 0)
        status = run_unpacker_mix(instructions);
    if (status == 0)
        status = run_unpacker_mix_on_map<Model::Nmos6502>(instructions);
    if (argc > 2 && status == 0)
        status = run_functional_test<Model::Nmos6502>(argv[2], 0x3469);
    if (argc > 3 && status == 0)
        status = run_copy_loop<Model::Cmos65C02>(instructions);
    if (argc > 3 && status == 0)
        status = run_unpacker_mix_on_map<Model::Cmos65C02>(instructions);
    if (argc > 3 && status == 0)
        status = run_functional_test<Model::Cmos65C02>(argv[3], 0x11E0);
    return status;
}
