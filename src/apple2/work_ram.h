// What an unpacker may write besides the image, and the writes it made
// elsewhere: the policy that the check holds the memory map's marks against.
// The map only keeps, for each byte of RAM, whether the unpacker has written
// it; which of those writes are allowed, warned about or held against the
// unpacker is decided here, once the run is over.
#ifndef TAILPACK_APPLE2_WORK_RAM_H
#define TAILPACK_APPLE2_WORK_RAM_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "apple2/memory_map.h"

namespace apple2 {

// What an unpacker may do with a byte of RAM outside the image.
enum class RamUse : std::uint8_t {
    Stray,       // nothing: a write there is held against it
    Work,        // write it freely
    Vectors,     // write it, with a warning: the page-3 vectors
    GlobalPage,  // write it, with a warning: the ProDOS global page
};

struct WorkRange {
    std::uint32_t first = 0;
    std::uint32_t end = 0;  // one past the last byte
    RamUse use = RamUse::Work;
};

// The RAM an unpacker may write besides the image, for an image that starts
// at image_start and a program of program_length bytes:
//   0000-00FF  the zero page: the real unpackers keep their pointers and bit
//              buffer in Applesoft's own work bytes (9E, 9F, A7, A8, AE, AF,
//              FD-FF), and large images INC and DEC 01; the text hooks
//              among it (kZeroPageHooks) with a warning;
//   0100-01FF  the stack page, where the real decruncher runs;
//   0200-03CF  the input buffer and page 3 up to the vectors: the decrunch
//              table stands at 0334-03CF;
//   03D0-03FF  the page-3 vectors, with a warning;
//   the 8 bytes just below the image, where the real unpackers keep 2 to 8
//              bytes (the text-screen holes 07F8-07FF for an image at 0800);
//   0801 to the program's end: the crunched data, unpacked over;
//   BF00-BFFF  the ProDOS global page, with a warning.
// No program the real 2.0.x and 3.1.x crunchers make writes anywhere else.
using WorkRam = std::array<WorkRange, 7>;

WorkRam unpacker_work_ram(std::uint16_t image_start, std::size_t program_length);

// The Apple II's own bytes in the zero page that the text output and input
// run by (system_entry_points.h): work RAM an unpacker may write, with a
// warning for each group, since a program that prints or reads a key
// afterwards finds them changed (a CSW of 0000 sends its first PRINT to
// 0000). The real unpackers write none of them.
struct ZeroPageHooks {
    std::uint16_t first = 0;
    std::uint16_t end = 0;     // one past the last byte
    const char* warning = "";  // its warning in the catalogue, with "%s" for the first byte written
};

constexpr std::size_t kZeroPageHookGroups = 5;
extern const std::array<ZeroPageHooks, kZeroPageHookGroups> kZeroPageHooks;  // in address order

// For each group of kZeroPageHooks, whether the unpacker wrote one of its
// bytes, and the first (lowest) of them.
using HookWrites = std::array<WatchedWrite, kZeroPageHookGroups>;
HookWrites hook_writes(const MemoryMap& memory);

// The bytes of RAM written outside the image and the table, on one side of
// the image.
struct StrayWrites {
    std::size_t count = 0;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> ranges;  // first and last byte of each run
};

// The bytes that the unpacker wrote outside the image and the table of its
// work RAM (for the program of program_length bytes), below the image and
// past its end.
StrayWrites stray_writes_below(const MemoryMap& memory, std::size_t program_length);
StrayWrites stray_writes_past(const MemoryMap& memory, std::size_t program_length);

}  // namespace apple2

#endif
