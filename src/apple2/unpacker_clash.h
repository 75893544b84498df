// Where exomizer's unpacker keeps its own work while it runs, and an image
// that lies over it: the warning before the crunch, and, when the check has
// failed, the line that names the bytes of the image the unpacker used.
//
//   0000-00FF  the zero page: its variables, in Applesoft's work bytes (9E,
//              9F, A7, A8, AE, AF) and FD-FF, where its code begins
//   0100-01FF  the stack page: its code, which runs there
//   0334-03CF  its decrunch table, just below the page-3 vectors
//
// An image over them is overwritten by the unpacker, or overwrites it, while
// it unpacks, so no output of the cruncher can rebuild it there. Another
// build of the cruncher may keep to other bytes, so only the check decides.
#ifndef TAILPACK_APPLE2_UNPACKER_CLASH_H
#define TAILPACK_APPLE2_UNPACKER_CLASH_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "apple2/memory_map.h"
#include "mos6502/cpu6502.h"

namespace apple2 {

enum class UnpackerPart : std::uint8_t { Variables, Code, Table };

struct UnpackerArea {
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    UnpackerPart part = UnpackerPart::Variables;
};

constexpr std::array<UnpackerArea, 3> kUnpackerAreas = {{
    {0x0000, mos6502::kStackPage - 1, UnpackerPart::Variables},  // the zero page, below the stack page
    {mos6502::kStackPage, mos6502::kStackPageEnd - 1, UnpackerPart::Code},
    {0x0334, 0x03CF, UnpackerPart::Table},
}};

// The warnings (each one line without "WARNING: ") for an image of `length`
// bytes from `start`, one for each part it overlaps, in address order.
std::vector<std::string> unpacker_overlap_warnings(std::uint16_t start, std::size_t length);

// The lines that name the bytes of the image that the unpacker used as its
// own work RAM in the run `memory` holds (written there before the image's
// byte came, MemoryMap::held_own_value), one for each part, in address
// order; none when it used none.
std::vector<std::string> unpacker_clash_lines(const MemoryMap& memory);

}  // namespace apple2

#endif
