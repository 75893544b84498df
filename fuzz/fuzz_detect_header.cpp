// Any source file: the header check reads only inside the file, and the
// image it locates lies inside it; a usable file says nothing on standard
// error but a warning, a refused one nothing but its error, and each text is
// a bare message: its lines without the last newline, a warning without its
// "WARNING: ". A raw image is warned about exactly when it begins with a
// DOS 3.3 header for another address whose program would end by BFFF there.
// The file read at each load address tried after a warning of the follow
// lies inside it, and fits below C000 there.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "apple2/apple2_facts.h"
#include "convert/detect_header.h"
#include "convert/suggest_tail_address.h"

namespace {

bool bare_lines(const std::string& text, std::size_t lines)
{
    return text.empty() ? lines == 0
                        : static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1 == lines &&
                              text.back() != '\n';
}

constexpr std::size_t kNoDos33Header = SIZE_MAX;

// The length that a DOS 3.3 header at the file's start gives, when it is
// one: the tail's address, then the length of the rest, or of less in whole
// 256-byte sectors whose last holds the rest.
std::size_t dos33_program_length(const tailpack::ImageBuffer& file, std::uint16_t load_address)
{
    if (file.size() < 4 || (file[0] | file[1] << 8) != load_address) {
        return kNoDos33Header;
    }
    const std::size_t rest = file.size() - 4;
    const auto length = static_cast<std::size_t>(file[2] | file[3] << 8);
    const bool padded = length < rest && rest - length < 256 && file.size() % 256 == 0;
    return length == rest || padded ? length : kNoDos33Header;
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
    // When the file is no AppleSingle file, it has a DOS 3.3 header exactly
    // when the rule finds one, of the length the rule gives.
    const std::size_t dos33_length = dos33_program_length(file, load_address);
    const bool dos33 = header.kind == tailpack::HeaderKind::Dos33Binary;
    if ((header.kind == tailpack::HeaderKind::None || dos33) &&
        (dos33 != (dos33_length != kNoDos33Header) || (dos33 && header.dos33_length != dos33_length))) {
        std::abort();
    }
    const tailpack::SourceImage image = tailpack::locate_image(header, file.size(), load_address, "SOURCE");
    const std::uint16_t written_address = file.size() < 4 ? 0 : static_cast<std::uint16_t>(file[0] | file[1] << 8);
    const std::size_t elsewhere_length = file.size() < 4 ? kNoDos33Header : dos33_program_length(file, written_address);
    const bool elsewhere = header.kind == tailpack::HeaderKind::None && written_address != load_address &&
                           elsewhere_length != kNoDos33Header && elsewhere_length != 0 &&
                           written_address + elsewhere_length <= apple2::kIoStart;
    if (header.kind == tailpack::HeaderKind::None && image.usable && elsewhere != !image.warning.empty()) {
        std::abort();
    }
    if (load_address < apple2::kIoStart) {
        tailpack::NamedSource source;
        source.file = file;
        source.path = "SOURCE";
        source.tail_address = load_address;
        source.tail_type = "06";
        source.jump_option = (size & 1) != 0;
        const tailpack::CandidateImages candidates = tailpack::candidate_images(source);
        for (const apple2::CandidatePlacement& placement : candidates.placements) {
            const bool inside = std::any_of(candidates.images.begin(), candidates.images.end(), [&](const auto& held) {
                return placement.image >= held.data() &&
                       placement.image + placement.image_length <= held.data() + held.size();
            });
            if (!inside || placement.image_length == 0 || placement.tail_address == load_address ||
                placement.load_address + placement.image_length > apple2::kIoStart) {
                std::abort();
            }
        }
    }
    if (image.usable) {
        if (image.offset + image.length > file.size() || image.length > apple2::kLargestImage || !image.error.empty() ||
            !bare_lines(image.progress, image.progress.empty() ? 0 : 1)) {
            std::abort();
        }
        if ((header.kind == tailpack::HeaderKind::None) !=
            (image.offset == 0 && image.length == file.size() && image.progress.empty() &&
             (image.warning.empty() || elsewhere))) {
            std::abort();
        }
        const std::size_t warning_lines = header.kind == tailpack::HeaderKind::AppleSingleOtherVersion ? 2
                                          : image.warning.empty()                                      ? 0
                                                                                                       : 1;
        if (!bare_lines(image.warning, warning_lines) || image.warning.rfind("WARNING", 0) == 0) {
            std::abort();
        }
    } else if (image.offset != 0 || image.length != 0 || !image.progress.empty() || !image.warning.empty() ||
               !bare_lines(image.error, 1) ||
               (image.error.rfind("SOURCE", 0) != 0 && image.error.rfind("Source image 'SOURCE'", 0) != 0)) {
        std::abort();
    }
    return 0;
}
