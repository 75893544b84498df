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
#include "convert/temp_files.h"

namespace tailpack {

struct StagedImage {
    std::uint16_t load_address = 0;   // address of the first staged byte
    std::uint16_t start_address = 0;  // where the unpacked program is entered
    std::size_t data_offset = 0;      // first staged byte in the image: 0, or 3
    std::size_t data_length = 0;      // number of staged bytes
};

// One past the last address the staged image covers. It can lie beyond
// FFFF: an image may be staged that does not fit the address space, with
// image_end_warning's warning.
inline unsigned long staged_end(const StagedImage& staged)
{
    return staged.load_address + static_cast<unsigned long>(staged.data_length);
}

// Reads the source file, leaves in `image` the program without the file's
// header (see locate_image), applies "-s" and writes the cruncher input file,
// where `lock` allows (see check_temp_lock).
ExitStatus stage_image(const RunSettings& settings, std::uint16_t load_address, const TempLock& lock,
                       ImageBuffer& image, StagedImage& staged);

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
