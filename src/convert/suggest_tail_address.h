// The convert layer's part in naming the right load address: the file read
// at each candidate address as tailpack would read it had the tail named
// that address (a DOS 3.3 header for it is taken off, a file that would be
// refused there is no candidate), and the follow's warning with the
// suggestion, when there is one (apple2/suggest_load_address.h).
#ifndef TAILPACK_CONVERT_SUGGEST_TAIL_ADDRESS_H
#define TAILPACK_CONVERT_SUGGEST_TAIL_ADDRESS_H

#include <deque>
#include <string>
#include <vector>

#include "apple2/follow_program.h"
#include "apple2/machine_at_entry.h"
#include "apple2/suggest_load_address.h"
#include "convert/image_buffer.h"
#include "convert/stage_image.h"

namespace tailpack {

// The candidates' placements, whose bytes `images` holds.
struct CandidateImages {
    std::deque<ImageBuffer> images;  // each different reading of the file once
    std::vector<apple2::CandidatePlacement> placements;
};

// The image at each of apple2::candidate_load_addresses as staging would
// place it there, "-s" applied; none where tailpack would refuse the file,
// where nothing would be staged or where the image would end past BFFF.
CandidateImages candidate_images(const NamedSource& source);

// The follow's warning as given: with the one load address at which the
// image runs instead, from `at_entry` (the machine at the entry before the
// follow), when the warning is one a wrong address explains and exactly one
// candidate fits; as the follow wrote it otherwise.
std::string follow_warning(const apple2::FollowReport& follow, const apple2::MachineAtEntry& at_entry,
                           const PlacedImage& image);

}  // namespace tailpack

#endif
