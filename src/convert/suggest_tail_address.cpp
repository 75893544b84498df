// Reading the source file at the candidate load addresses, and the follow's
// warning with the address found.
#include "convert/suggest_tail_address.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "apple2/apple2_facts.h"
#include "convert/detect_header.h"

namespace tailpack {

CandidateImages candidate_images(const NamedSource& source)
{
    CandidateImages candidates;
    // Where each reading lies in the file, beside the image it gives.
    std::vector<std::pair<std::size_t, std::size_t>> readings;
    for (const std::uint16_t address : apple2::candidate_load_addresses(source.tail_address)) {
        const SourceImage located =
            locate_image(detect_header(source.file, address), source.file.size(), address, source.path);
        if (!located.usable) {
            continue;
        }
        const std::pair<std::size_t, std::size_t> reading(located.offset, located.length);
        std::size_t index = 0;
        while (index < readings.size() && readings[index] != reading) {
            ++index;
        }
        if (index == readings.size()) {
            readings.push_back(reading);
            const auto first = source.file.begin() + static_cast<std::ptrdiff_t>(located.offset);
            candidates.images.emplace_back(first, first + static_cast<std::ptrdiff_t>(located.length));
        }
        const ImageBuffer& image = candidates.images[index];
        const StagedImage staged = plan_staging(image, address, source.jump_option);
        if (staged.data_length == 0 || staged_end(staged) > apple2::kIoStart) {
            continue;
        }
        apple2::CandidatePlacement placement;
        placement.tail_address = address;
        placement.image = image.data() + staged.data_offset;
        placement.image_length = staged.data_length;
        placement.load_address = staged.load_address;
        placement.start_address = staged.start_address;
        candidates.placements.push_back(placement);
    }
    return candidates;
}

std::string follow_warning(const apple2::FollowReport& follow, const apple2::MachineAtEntry& at_entry,
                           const PlacedImage& image)
{
    if (!apple2::warning_suggests_other_address(follow)) {
        return follow.warning;
    }
    const CandidateImages candidates = candidate_images(image.source);
    const std::optional<std::uint16_t> address = apple2::suggest_load_address(at_entry, candidates.placements);
    if (!address) {
        return follow.warning;
    }
    return apple2::warning_with_suggestion(follow.warning, *address, image.source.tail_type);
}

}  // namespace tailpack
