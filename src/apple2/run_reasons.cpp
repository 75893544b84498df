// The reasons for a failed run.
#include "apple2/run_reasons.h"

#include "apple2/apple2_facts.h"
#include "apple2/text.h"

namespace apple2 {

namespace {

const char* region_name(std::uint16_t address)
{
    return address < kRomStart ? "I/O" : "ROM";
}

}  // namespace

std::string stop_reason(const StopPoint& at, std::uint16_t entry, std::uint64_t step_limit)
{
    const std::string before = " before reaching " + hex4(entry);
    switch (at.stop) {
    case Stop::AtEntry:
    case Stop::PassedEntry: break;
    case Stop::OutOfRam:
        return std::string("the unpacker ran into ") + region_name(at.pc) + " at " + hex4(at.pc) + before;
    case Stop::Brk: return "the unpacker hit BRK at " + hex4(at.pc) + before;
    case Stop::Undocumented:
        return "the unpacker hit undocumented opcode " + hex2(at.opcode) + " at " + hex4(at.pc) + before;
    case Stop::EndlessLoop: return "the unpacker loops forever at " + hex4(at.pc) + " without reaching " + hex4(entry);
    case Stop::StepLimit:
        return "the unpacker did not reach " + hex4(entry) + " within " + std::to_string(step_limit) +
               " instructions (PC at " + hex4(at.pc) + ")";
    }
    return std::string();
}

std::string hazard_reason(const MemoryMap& memory)
{
    const Hazard& hazard = memory.first_hazard();
    const std::uint64_t count = memory.hazard_count();
    return std::string("the unpacker ") + (hazard.access == Access::Write ? "wrote to " : "read from ") +
           (hazard.region == Region::Io ? "I/O" : "ROM") + " at " + hex4(hazard.address) + " (instruction at " +
           hex4(hazard.instruction_pc) + "); " + std::to_string(count) + (count == 1 ? " access" : " accesses") +
           " to C000-FFFF in all";
}

std::string compare_image(const std::uint8_t* image, std::size_t image_length, std::uint16_t load_address,
                          const MemoryMap& memory)
{
    if (image == nullptr) {
        return std::string();
    }
    std::size_t differing = 0;
    std::uint64_t first_address = 0;
    std::uint8_t expected = 0;
    std::uint8_t found = 0;
    for (std::size_t offset = 0; offset < image_length; ++offset) {
        const std::uint64_t address = load_address + static_cast<std::uint64_t>(offset);
        // From C000 up, found is what a read there gives.
        const std::uint8_t value =
            address < kIoStart ? memory.peek(static_cast<std::uint16_t>(address)) : kUnmappedValue;
        if (address < kIoStart && value == image[offset]) {
            continue;
        }
        if (differing++ == 0) {
            first_address = address;
            expected = image[offset];
            found = value;
        }
    }
    if (differing == 0) {
        return std::string();
    }
    return std::to_string(differing) + " of " + std::to_string(image_length) +
           " unpacked bytes differ from the image, the first at " + hex4(static_cast<unsigned>(first_address)) +
           " (expected " + hex2(expected) + ", found " + hex2(found) + ")";
}

std::string bytes_at(const StrayWrites& writes)
{
    constexpr std::size_t kRangesShown = 8;
    std::string text = byte_count(writes.count) + " at ";
    for (std::size_t index = 0; index < writes.ranges.size() && index < kRangesShown; ++index) {
        const auto& range = writes.ranges[index];
        text += (index == 0 ? "" : ", ") + address_run(range.first, range.second - range.first + 1u);
    }
    if (writes.ranges.size() > kRangesShown) {
        text += " and " + std::to_string(writes.ranges.size() - kRangesShown) + " more ranges";
    }
    return text;
}

}  // namespace apple2
