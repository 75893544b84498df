// The reasons for a failed run.
#include "apple2/run_reasons.h"

#include "apple2/apple2_facts.h"
#include "apple2/text.h"
#include "texts/fill.h"
#include "texts/message_catalogue.h"

namespace apple2 {

namespace {

const char* region_name(std::uint16_t address)
{
    return address < kRomStart ? texts::kRegionIo : texts::kRegionRom;
}

}  // namespace

std::string stop_reason(const StopPoint& at, std::uint16_t entry, std::uint64_t step_limit)
{
    switch (at.stop) {
    case Stop::AtEntry:
    case Stop::PassedEntry: break;
    case Stop::OutOfRam: return texts::fill(texts::kRanInto, {region_name(at.pc), hex4(at.pc), hex4(entry)});
    case Stop::Brk: return texts::fill(texts::kHitBrk, {hex4(at.pc), hex4(entry)});
    case Stop::Undocumented: return texts::fill(texts::kHitUndocumented, {hex2(at.opcode), hex4(at.pc), hex4(entry)});
    case Stop::EndlessLoop: return texts::fill(texts::kLoopsForever, {hex4(at.pc), hex4(entry)});
    case Stop::StepLimit: return texts::fill(texts::kStepLimit, {hex4(entry), std::to_string(step_limit), hex4(at.pc)});
    }
    return std::string();
}

std::string hazard_reason(const MemoryMap& memory)
{
    const Hazard& hazard = memory.first_hazard();
    const std::uint64_t count = memory.hazard_count();
    return texts::fill(texts::kHazard,
                       {hazard.access == Access::Write ? texts::kHazardWrite : texts::kHazardRead,
                        hazard.region == Region::Io ? texts::kRegionIo : texts::kRegionRom, hex4(hazard.address),
                        hex4(hazard.instruction_pc), std::to_string(count) + (count == 1 ? " access" : " accesses")});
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
    return texts::fill(texts::kBytesDiffer, {std::to_string(differing), std::to_string(image_length),
                                             hex4(static_cast<unsigned>(first_address)), hex2(expected), hex2(found)});
}

std::string address_runs(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& runs)
{
    constexpr std::size_t kRunsShown = 8;
    std::string text;
    for (std::size_t index = 0; index < runs.size() && index < kRunsShown; ++index) {
        text += (index == 0 ? "" : ", ") + address_run(runs[index].first, runs[index].second - runs[index].first + 1u);
    }
    if (runs.size() > kRunsShown) {
        return texts::fill(texts::kMoreRanges, {text, std::to_string(runs.size() - kRunsShown)});
    }
    return text;
}

std::string stray_writes(const char* format, const StrayWrites& writes)
{
    return texts::fill(format, {byte_count(writes.count), address_runs(writes.ranges)});
}

}  // namespace apple2
