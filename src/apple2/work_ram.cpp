// The table of the unpacker's work RAM and the scan for the writes it made
// outside it.
#include "apple2/work_ram.h"

#include <algorithm>

#include "apple2/apple2_facts.h"
#include "apple2/system_entry_points.h"
#include "mos6502/cpu6502.h"
#include "texts/message_catalogue.h"

namespace apple2 {

namespace {

constexpr std::uint32_t kScanBlock = 64;

void note_stray(StrayWrites& writes, std::uint32_t address)
{
    ++writes.count;
    const auto byte = static_cast<std::uint16_t>(address);
    if (!writes.ranges.empty() && writes.ranges.back().second + 1u == address) {
        writes.ranges.back().second = byte;
    } else {
        writes.ranges.emplace_back(byte, byte);
    }
}

// The bytes from..to-1 that the unpacker wrote outside the table's ranges.
StrayWrites stray_writes(const MemoryMap& memory, const WorkRam& work_ram, std::uint32_t from, std::uint32_t to)
{
    StrayWrites writes;
    to = to < kIoStart ? to : kIoStart;
    WorkRam ranges = work_ram;
    std::sort(ranges.begin(), ranges.end(),
              [](const WorkRange& one, const WorkRange& other) { return one.first < other.first; });
    std::uint32_t address = from;
    for (std::size_t index = 0; index <= ranges.size() && address < to; ++index) {
        const std::uint32_t gap_end = index < ranges.size() && ranges[index].first < to ? ranges[index].first : to;
        while (address < gap_end) {
            // Most of RAM is never written: a block of it at a time.
            if (address % kScanBlock == 0 && address + kScanBlock <= gap_end &&
                memory.none_written(static_cast<std::uint16_t>(address), kScanBlock)) {
                address += kScanBlock;
                continue;
            }
            if (memory.written(static_cast<std::uint16_t>(address))) {
                note_stray(writes, address);
            }
            ++address;
        }
        if (index < ranges.size() && ranges[index].end > address) {
            address = ranges[index].end;
        }
    }
    return writes;
}

}  // namespace

const std::array<ZeroPageHooks, kZeroPageHookGroups> kZeroPageHooks = {{
    {kWndLft, kWndBtm + 1, texts::kWroteTextWindow},
    {kCh, kCv + 1, texts::kWroteCursor},
    {kBasl, kBasl + 2, texts::kWroteTextBase},
    {kInvFlg, kInvFlg + 1, texts::kWroteTextMode},
    {kCsw, kKsw + 2, texts::kWroteHooks},
}};

HookWrites hook_writes(const MemoryMap& memory)
{
    HookWrites writes;
    for (std::size_t group = 0; group < kZeroPageHookGroups; ++group) {
        for (std::uint16_t address = kZeroPageHooks[group].first; address < kZeroPageHooks[group].end; ++address) {
            if (memory.written(address)) {
                writes[group].happened = true;
                writes[group].address = address;
                break;
            }
        }
    }
    return writes;
}

WorkRam unpacker_work_ram(std::uint16_t image_start, std::size_t program_length)
{
    constexpr std::uint32_t kBelowImage = 8;
    const std::uint32_t below = image_start < kBelowImage ? 0 : image_start - kBelowImage;
    const auto program_end = static_cast<std::uint32_t>(
        kApplesoftProgramStart + (program_length < kLargestProgram ? program_length : kLargestProgram));
    return {{
        {0x0000, mos6502::kStackPage, RamUse::Work},
        {mos6502::kStackPage, mos6502::kStackPageEnd, RamUse::Work},
        {mos6502::kStackPageEnd, kVectorsStart, RamUse::Work},
        {below, image_start, RamUse::Work},
        {kApplesoftProgramStart, program_end, RamUse::Work},
        // Last, so that their warnings stand where a range above covers them.
        {kVectorsStart, kVectorsEnd, RamUse::Vectors},
        {kGlobalPageStart, kIoStart, RamUse::GlobalPage},
    }};
}

StrayWrites stray_writes_below(const MemoryMap& memory, std::size_t program_length)
{
    return stray_writes(memory, unpacker_work_ram(memory.image_start(), program_length), 0, memory.image_start());
}

StrayWrites stray_writes_past(const MemoryMap& memory, std::size_t program_length)
{
    const std::uint64_t image_end = memory.image_end();
    return stray_writes(memory, unpacker_work_ram(memory.image_start(), program_length),
                        image_end < kIoStart ? static_cast<std::uint32_t>(image_end) : kIoStart, kIoStart);
}

}  // namespace apple2
