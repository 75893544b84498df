// The warning for an image over the unpacker's own work RAM, and the line
// that names what of it the unpacker used in a failed run.
#include "apple2/unpacker_clash.h"

#include <utility>

#include "apple2/run_reasons.h"
#include "apple2/text.h"
#include "texts/fill.h"
#include "texts/message_catalogue.h"

namespace apple2 {

namespace {

// The part as the warning names it, after "keeps".
const char* part_name(UnpackerPart part)
{
    switch (part) {
    case UnpackerPart::Variables: return "variables";
    case UnpackerPart::Code: return "code";
    case UnpackerPart::Table: return "table";
    }
    return "";
}

}  // namespace

std::vector<std::string> unpacker_overlap_warnings(std::uint16_t start, std::size_t length)
{
    std::vector<std::string> warnings;
    const std::uint64_t end = start + static_cast<std::uint64_t>(length);  // one past the last byte
    for (const UnpackerArea& area : kUnpackerAreas) {
        if (start <= area.last && end > area.first) {
            warnings.push_back(
                texts::fill(texts::kOverlapsUnpacker,
                            {address_run(start, length), address_run(area.first, area.last - area.first + 1u),
                             part_name(area.part)}));
        }
    }
    return warnings;
}

std::vector<std::string> unpacker_clash_lines(const MemoryMap& memory)
{
    std::vector<std::string> lines;
    const std::uint64_t length = memory.image_end() - memory.image_start();
    for (const UnpackerArea& area : kUnpackerAreas) {
        std::vector<std::pair<std::uint16_t, std::uint16_t>> runs;
        for (std::uint32_t address = area.first; address <= area.last; ++address) {
            const auto byte = static_cast<std::uint16_t>(address);
            if (!memory.in_image(byte) || !memory.held_own_value(byte)) {
                continue;
            }
            if (!runs.empty() && runs.back().second + 1u == address) {
                runs.back().second = byte;
            } else {
                runs.emplace_back(byte, byte);
            }
        }
        if (!runs.empty()) {
            lines.push_back(texts::fill(texts::kCoversUnpacker, {address_run(memory.image_start(), length),
                                                                 address_runs(runs), part_name(area.part)}));
        }
    }
    return lines;
}

}  // namespace apple2
