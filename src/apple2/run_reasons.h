// The reasons the check gives for a run that failed, each one line without
// prefix or full stop, in the words the user reads.
#ifndef TAILPACK_APPLE2_RUN_REASONS_H
#define TAILPACK_APPLE2_RUN_REASONS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "apple2/memory_map.h"
#include "apple2/run_to_entry.h"
#include "apple2/work_ram.h"

namespace apple2 {

// Why a run stopped short of the entry; empty when it reached it.
std::string stop_reason(const StopPoint& at, std::uint16_t entry, std::uint64_t step_limit);

// The first access to C000-FFFF and how many there were.
std::string hazard_reason(const MemoryMap& memory);

// Compares the image (image_length bytes, for load_address) with RAM at its
// load address; returns the reason for a difference, or an empty string.
std::string compare_image(const std::uint8_t* image, std::size_t image_length, std::uint16_t load_address,
                          const MemoryMap& memory);

// Runs of bytes, first and last: "4040-4042", "0400-0401, 0600-0602"; the
// first eight, then how many more.
std::string address_runs(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& runs);

// A text of the catalogue about stray writes (texts::kWrotePastImage,
// texts::kWroteBelowImage) with their count and runs filled in: "3 bytes"
// and "4040-4042", "1 byte" and "0400".
std::string stray_writes(const char* format, const StrayWrites& writes);

}  // namespace apple2

#endif
