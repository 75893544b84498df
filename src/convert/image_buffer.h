// The bytes that the stages hand on.
#ifndef TAILPACK_CONVERT_IMAGE_BUFFER_H
#define TAILPACK_CONVERT_IMAGE_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tailpack {

// The bytes that one stage hands to the next, sized to the data: the source
// file as read (any AppleSingle or DOS 3.3 header included), the Apple II
// memory image found in it, the cruncher's output file as read, and the
// converted program that is checked and written. Each reader bounds its size.
using ImageBuffer = std::vector<std::uint8_t>;

// Bytes that someone else holds, such as a part of an ImageBuffer.
struct ByteSpan {
    const std::uint8_t* data;
    std::size_t length;
};

}  // namespace tailpack

#endif
