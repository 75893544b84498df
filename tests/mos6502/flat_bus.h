// 64 KiB of RAM and nothing else: the bus of the 6502 core's tests and of
// its benchmark. The bytes live in the bus itself, so that a store into them
// (a byte store, which may alias anything) never makes the compiler load a
// pointer to them again.
#ifndef TAILPACK_TESTS_MOS6502_FLAT_BUS_H
#define TAILPACK_TESTS_MOS6502_FLAT_BUS_H

#include <array>
#include <cstdint>

struct FlatBus {
    std::array<std::uint8_t, 0x10000> memory{};
    std::uint8_t fetch(std::uint16_t address) { return memory[address]; }
    std::uint8_t read(std::uint16_t address) { return memory[address]; }
    void write(std::uint16_t address, std::uint8_t value) { memory[address] = value; }
    void dummy_read(std::uint16_t) {}
};

#endif
