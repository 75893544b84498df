// What the RAM that nobody set holds in the check's runs. A real Apple II
// has in it whatever was there before, so the unpacker is run with two
// fills and both runs must agree. The first is 00. The second is a
// pseudo-random pattern with no byte 00, so that an unpacker that is right
// only for some values is caught too, such as one that indexes a table by a
// byte it never set (the text screen's spaces, A0, or whatever a program
// left there). Its seed is a hash of the cruncher's program, so that the
// same file always gets the same verdict and every test is repeatable; the
// same seed also gives the second run's C, V and I flags.
#ifndef TAILPACK_APPLE2_FREE_RAM_FILL_H
#define TAILPACK_APPLE2_FREE_RAM_FILL_H

#include <cstddef>
#include <cstdint>

namespace apple2 {

enum class FreeRamFill {
    Zero,     // 00 in every byte
    Pattern,  // the bytes of a PatternSource, in address order
};

// The seed of the second fill: a hash of the program's bytes, FNV-1a's
// step on four lanes of eight bytes each (low byte first), so that the
// multiplications need not wait for one another, then the rest one by one
// and the lanes together.
inline std::uint64_t pattern_seed(const std::uint8_t* bytes, std::size_t length)
{
    constexpr std::uint64_t kPrime = 0x100000001B3u;
    constexpr std::size_t kLanes = 4;
    std::uint64_t lanes[kLanes] = {0xCBF29CE484222325u, 1, 2, 3};
    std::size_t index = 0;
    for (; index + 8 * kLanes <= length; index += 8 * kLanes) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            std::uint64_t word = 0;
            for (unsigned byte = 0; byte < 8; ++byte) {
                word |= static_cast<std::uint64_t>(bytes[index + 8 * lane + byte]) << (8 * byte);
            }
            lanes[lane] = (lanes[lane] ^ word) * kPrime;
        }
    }
    std::uint64_t hash = lanes[0];
    for (; index < length; ++index) {
        hash = (hash ^ bytes[index]) * kPrime;
    }
    for (std::size_t lane = 1; lane < kLanes; ++lane) {
        hash = (hash ^ lanes[lane]) * kPrime;
    }
    return hash;
}

// The pattern's bytes, from its seed: SplitMix64's numbers, each giving
// eight bytes from its lowest up, a 00 among them taken as 01. The numbers
// are each a function of the seed and their place alone, so that the fill
// of 48 KB need not wait for one number before the next.
class PatternSource {
public:
    static constexpr unsigned kBytesPerNumber = 8;

    explicit PatternSource(std::uint64_t seed) : seed_(seed) {}

    // The number at place `index` (0, 1, ...).
    std::uint64_t number(std::uint64_t index) const
    {
        std::uint64_t z = seed_ + (index + 1) * 0x9E3779B97F4A7C15u;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    // The number with each 00 byte made 01.
    static constexpr std::uint64_t without_zero_bytes(std::uint64_t number)
    {
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
        // The top bit of each byte that is 00, and of no other.
        const std::uint64_t zero_bytes = ~(((number & kLow7) + kLow7) | number | kLow7);
        return number | (zero_bytes >> 7);
    }

private:
    std::uint64_t seed_;
};

}  // namespace apple2

#endif
