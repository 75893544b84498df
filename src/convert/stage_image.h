// Image staging: the program the source file holds, placed for the cruncher
// and written as its input file.
#ifndef TAILPACK_CONVERT_STAGE_IMAGE_H
#define TAILPACK_CONVERT_STAGE_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/exit_status.h"
#include "convert/image_buffer.h"
#include "convert/run_settings.h"
#include "convert/step.h"

namespace tailpack {

struct TempLock;  // temp_files.h

// Where the staged bytes of an image lie in it and where they go.
struct StagedImage {
    std::uint16_t load_address = 0;   // address of the first staged byte
    std::uint16_t start_address = 0;  // where the unpacked program is entered
    std::size_t data_offset = 0;      // first staged byte in the image: 0, or 3
    std::size_t data_length = 0;      // number of staged bytes
};

// The source file as it was named, for reading it as tailpack would at
// another load address (see candidate_placements).
struct NamedSource {
    ImageBuffer file;                // the whole file as read, its header included
    std::string path;                // the source argument
    std::uint16_t tail_address = 0;  // the tail's load address
    std::string tail_type;           // the tail's two type digits, as typed
    bool jump_option = false;        // "-s"
};

// The image that the source file holds and its placement, handed on as one
// value from staging to the check: the cruncher is given its staged bytes,
// and the check holds the unpacked program to them.
struct PlacedImage {
    ImageBuffer bytes;      // the memory image that the source file holds, without its header
    StagedImage placement;  // which of its bytes are staged, where, and the entry
    NamedSource source;     // the file it came from
};

// The staged bytes: placement.data_length bytes from placement.data_offset.
inline ByteSpan staged_bytes(const PlacedImage& image)
{
    return {image.bytes.data() + image.placement.data_offset, image.placement.data_length};
}

// One past the last address the staged image covers. It can lie beyond
// FFFF: an image may be staged that does not fit the address space, with
// image_end_warning's warning.
inline unsigned long staged_end(const StagedImage& staged)
{
    return staged.load_address + static_cast<unsigned long>(staged.data_length);
}

// Reads the source file, takes the program without the file's header (see
// locate_image), applies "-s" and writes the cruncher input file, where
// `lock` allows (see check_temp_lock).
Step<PlacedImage> stage_image(const RunSettings& settings, std::uint16_t load_address, const TempLock& lock);

// For a source named without a tail: says which tail its AppleSingle header
// names, if it names one that tailpack can take. Says nothing otherwise, nor
// when the file cannot be read: the missing tail is the error.
void suggest_tail(const std::string& source_path);

// Where the staged bytes lie and where the program is entered, "-s" applied.
StagedImage plan_staging(const ImageBuffer& image, std::uint16_t load_address, bool jump_option);

// The warning (without "WARNING: ") for a staged image that does not end by
// BFFF; empty when it does.
std::string image_end_warning(const StagedImage& staged);

}  // namespace tailpack

#endif
