// Any source image: the header check reads only inside the image, and what
// it reports lies inside it; the warning is empty exactly when no header
// was found, and otherwise two lines, each ended by a newline.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "convert/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    // Two bytes of load address, low first, then the image.
    const auto load_address = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    const tailpack::ImageBuffer image(data + 2, data + size);
    const tailpack::SourceHeader header = tailpack::detect_header(image, load_address);
    if (header.has_data_fork &&
        static_cast<std::uint64_t>(header.data_fork_offset) + header.data_fork_length > image.size()) {
        std::abort();
    }
    if (header.kind == tailpack::HeaderKind::Dos33Binary &&
        (header.dos33_address != load_address || header.dos33_length + 4u != image.size())) {
        std::abort();
    }
    const std::string warning = tailpack::header_warning(header, load_address);
    const bool none = header.kind == tailpack::HeaderKind::None;
    if (warning.empty() != none) {
        std::abort();
    }
    if (!none && (std::count(warning.begin(), warning.end(), '\n') != 2 || warning.back() != '\n' ||
                  warning.rfind("WARNING: ", 0) != 0)) {
        std::abort();
    }
    return 0;
}
