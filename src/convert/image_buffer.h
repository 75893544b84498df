// The bytes that the stages hand on.
#ifndef TAILPACK_CONVERT_IMAGE_BUFFER_H
#define TAILPACK_CONVERT_IMAGE_BUFFER_H

#include <cstdint>
#include <vector>

namespace tailpack {

// Bytes of an Apple II memory image, of a source file, or of the cruncher's
// program data (the converted program), sized to the data.
using ImageBuffer = std::vector<std::uint8_t>;

}  // namespace tailpack

#endif
