// How fast the 6502 core runs on a flat 64 KiB RAM bus, in emulated
// instructions per second, with step inlined into the run loop and the
// registers in a local copy of the Cpu, as the Apple II check runs it. It runs a block copy of the kind an unpacker ends
// with (LDA (zp),Y / STA (zp),Y / INY / BNE, then INC zp, JSR/RTS and ADC once
// a page) for a number of instructions, 300 million unless the first argument
// says otherwise; given the path of the 6502 functional test image as the
// second argument it also times that test from 0x0400 to its self-loop.
//
//     build/release/bench/cpu_speed [instructions [6502_functional_test.bin]]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "mos6502/cpu6502.h"
#include "mos6502/flat_bus.h"

namespace {

enum class Stop { Limit, SelfLoop, Undocumented };

// Runs until the instruction count reaches limit, an instruction jumps to
// itself, or an undocumented opcode; leaves pc at the instruction that
// stopped it.
[[gnu::flatten]] Stop run(mos6502::Cpu& state, FlatBus& bus, std::uint64_t limit)
{
    mos6502::Cpu cpu = state;
    Stop stop = Stop::Limit;
    while (cpu.instructions < limit) {
        const std::uint16_t before = cpu.pc;
        if (mos6502::step(cpu, bus) != mos6502::StepStatus::Executed) {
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
    if (run(cpu, *memory, instructions) != Stop::Limit) {
        std::fprintf(stderr, "copy loop: stopped at %04X\n", cpu.pc);
        return 1;
    }
    print_rate("copy loop", cpu, seconds_since(start));
    for (unsigned i = 0; i < 256; ++i) {
        if (memory->memory[kDestination + i] != memory->memory[kSource + i]) {
            std::fprintf(stderr, "copy loop: byte %04X was not copied\n", kDestination + i);
            return 1;
        }
    }
    return 0;
}

int run_functional_test(const char* path)
{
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
    if (run(cpu, *memory, 100'000'000) == Stop::Undocumented) {
        std::fprintf(stderr, "functional test: undocumented opcode at %04X\n", cpu.pc);
        return 1;
    }
    const double seconds = seconds_since(start);
    print_rate("functional test", cpu, seconds);
    std::printf("functional test: self-loop at %04X (%s)\n", cpu.pc, cpu.pc == 0x3469 ? "passed" : "failed");
    return cpu.pc == 0x3469 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::uint64_t instructions = 300'000'000;
    if (argc > 1) {
        char* end = nullptr;
        instructions = std::strtoull(argv[1], &end, 10);
        if (*end != '\0' || instructions == 0) {
            std::fprintf(stderr, "usage: cpu_speed [instructions [6502_functional_test.bin]]\n");
            return 2;
        }
    }
    int status = run_copy_loop(instructions);
    if (argc > 2 && status == 0)
        status = run_functional_test(argv[2]);
    return status;
}
