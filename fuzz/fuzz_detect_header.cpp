// Any source file: the header check reads only inside the file, and the
// image it locates lies inside it; a usable file says nothing on standard
// error but a warning, a refused one nothing but its error, and each text is
// a bare message: its lines without the last newline, a warning without its
// "WARNING: ".
#include <algorithm>
#include <cstdlib>
#include <string>

#include "apple2/apple2_facts.h"
#include "convert/detect_header.h"

namespace {

bool bare_lines(const std::string& text, std::size_t lines)
{
    return text.empty() ? lines == 0
                        : static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1 == lines &&
                              text.back() != '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    // Two bytes of load address, low first, then the file.
    const auto load_address = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    const tailpack::ImageBuffer file(data + 2, data + size);
    const tailpack::SourceHeader header = tailpack::detect_header(file, load_address);
    if (header.has_data_fork &&
        static_cast<std::uint64_t>(header.data_fork_offset) + header.data_fork_length > file.size()) {
        std::abort();
    }
    if (header.kind == tailpack::HeaderKind::Dos33Binary && header.dos33_length + 4u != file.size()) {
        std::abort();
    }
    const tailpack::SourceImage image = tailpack::locate_image(header, file.size(), load_address, "SOURCE");
    if (image.usable) {
        if (image.offset + image.length > file.size() || image.length > apple2::kLargestImage || !image.error.empty() ||
            !bare_lines(image.progress, image.progress.empty() ? 0 : 1)) {
            std::abort();
        }
        if ((header.kind == tailpack::HeaderKind::None) !=
            (image.offset == 0 && image.length == file.size() && image.progress.empty() && image.warning.empty())) {
            std::abort();
        }
        const std::size_t warning_lines = header.kind == tailpack::HeaderKind::AppleSingleOtherVersion ? 2
                                          : image.warning.empty()                                      ? 0
                                                                                                       : 1;
        if (!bare_lines(image.warning, warning_lines) || image.warning.rfind("WARNING", 0) == 0) {
            std::abort();
        }
    } else if (image.offset != 0 || image.length != 0 || !image.progress.empty() || !image.warning.empty() ||
               !bare_lines(image.error, 1) || image.error.rfind("SOURCE", 0) != 0) {
        std::abort();
    }
    return 0;
}
