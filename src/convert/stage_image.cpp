// Image staging: the source file holds an Apple II memory image whose first
// byte belongs at the load address from the tail. A raw image is taken
// whole; an AppleSingle file or a DOS 3.3 binary gives up its program, the
// data fork or the body after the 4-byte header (see detect_header.cpp). The
// cruncher takes the image as a Commodore-style program file: the load
// address, low byte first, then the bytes.
//
// With "-s", an image that begins with a JMP (4C lo hi), the usual first
// instruction of a program that keeps its data up front, loses those three
// bytes: the unpacker then enters the program at the JMP's target itself.
#include <cstddef>
#include <string>
#include <utility>

#include "apple2/apple2_facts.h"
#include "apple2/text.h"
#include "apple2/unpacker_clash.h"
#include "convert/detect_header.h"
#include "convert/file_io.h"
#include "convert/messages.h"
#include "convert/stage_image.h"
#include "convert/temp_file_errors.h"
#include "convert/temp_files.h"
#include "texts/fill.h"
#include "texts/message_catalogue.h"

namespace tailpack {

namespace {

constexpr std::uint8_t kJmpAbsolute = 0x4C;
constexpr std::size_t kJmpLength = 3;

// The largest source file read: ProDOS's largest file. A file can be larger
// than the image it holds by its header and, for AppleSingle, other forks.
constexpr std::uint64_t kLargestSourceFile = 0x1000000;

// Reads the whole source file; on failure the message is printed.
Step<ImageBuffer> read_source(const std::string& source_path)
{
    Step<ImageBuffer> file;
    const WholeFile whole =
        read_whole_file(source_path, platform::ReadRule::AnyRegularFile, kLargestSourceFile, file.value);
    switch (whole.result) {
    case ReadResult::Read: return file;
    case ReadResult::OpenFailed:
    case ReadResult::ReadFailed: report_system_error(source_path); return {StatusSourceOpen, {}};
    case ReadResult::NotRegularFile: error(texts::kNotARegularFile, source_path.c_str()); return {StatusSourceOpen, {}};
    case ReadResult::TooLarge: break;
    }
    error("%s", image_too_large(texts::kSourceTooLarge, source_path, whole.size).c_str());
    return {StatusSourceOpen, {}};
}

// The program that the source file holds: the whole of a raw image, or what
// lies inside its header.
Step<ImageBuffer> unwrap_image(const RunSettings& settings, std::uint16_t load_address, const ImageBuffer& file)
{
    const SourceImage located =
        locate_image(detect_header(file, load_address), file.size(), load_address, settings.source_path);
    if (!located.usable) {
        error("%s", located.error.c_str());
        return {StatusSourceOpen, {}};
    }
    if (!located.progress.empty()) {
        progress("%s", located.progress.c_str());
    }
    if (!located.warning.empty()) {
        warning("%s", located.warning.c_str());
    }
    const auto first = file.begin() + static_cast<std::ptrdiff_t>(located.offset);
    return {StatusOk, ImageBuffer(first, first + static_cast<std::ptrdiff_t>(located.length))};
}

// The two type digits of the name's tail ("#06addr"), which the tail check
// has found in place.
std::string tail_type(const std::string& source_path)
{
    const std::size_t hash = source_path.rfind('#');
    return hash == std::string::npos ? std::string() : source_path.substr(hash + 1, 2);
}

// Writes the cruncher input file, which must be new: a file or link that
// appeared in the temporary directory since the run began is refused.
ExitStatus write_cruncher_input(const RunSettings& settings, const PlacedImage& image)
{
    const std::uint16_t load_address = image.placement.load_address;
    const std::uint8_t header[2] = {static_cast<std::uint8_t>(load_address & 0xFF),
                                    static_cast<std::uint8_t>(load_address >> 8)};
    if (!write_new_file(settings.temp_input_path, platform::NewFileAccess::Private,
                        {{header, sizeof header}, staged_bytes(image)}, Durability::Plain)) {
        report_first_temp_file_error(settings, settings.temp_input_path);
        return StatusTempInputCreate;
    }
    return StatusOk;
}

}  // namespace

void suggest_tail(const std::string& source_path)
{
    ImageBuffer file;
    if (read_whole_file(source_path, platform::ReadRule::AnyRegularFile, kLargestSourceFile, file).result !=
        ReadResult::Read) {
        return;
    }
    const std::string hint = missing_tail_hint(file, source_path);
    if (!hint.empty()) {
        error("%s", hint.c_str());
    }
}

StagedImage plan_staging(const ImageBuffer& image, std::uint16_t load_address, bool jump_option)
{
    StagedImage staged;
    staged.load_address = load_address;
    staged.start_address = load_address;
    staged.data_offset = 0;
    staged.data_length = image.size();
    if (jump_option && image.size() >= kJmpLength && image[0] == kJmpAbsolute) {
        staged.start_address = static_cast<std::uint16_t>(image[1] | image[2] << 8);
        staged.data_offset = kJmpLength;
        staged.data_length -= kJmpLength;
        staged.load_address = static_cast<std::uint16_t>(load_address + kJmpLength);
    }
    return staged;
}

std::string image_end_warning(const StagedImage& staged)
{
    const unsigned long end = staged_end(staged);
    if (end <= apple2::kIoStart) {
        return std::string();
    }
    if (end > apple2::kAddressSpaceEnd) {
        // Its last address has no four hexadecimal digits.
        return texts::kImagePastFfff;
    }
    return texts::fill(texts::kImagePastBfff, {apple2::hex(end - 1, 4)});
}

Step<PlacedImage> stage_image(const RunSettings& settings, std::uint16_t load_address, const TempLock& lock)
{
    Step<ImageBuffer> file = read_source(settings.source_path);
    if (file.status != StatusOk) {
        return {file.status, {}};
    }
    Step<ImageBuffer> unwrapped = unwrap_image(settings, load_address, file.value);
    if (unwrapped.status != StatusOk) {
        return {unwrapped.status, {}};
    }
    PlacedImage image;
    image.bytes = std::move(unwrapped.value);
    image.source.file = std::move(file.value);
    image.source.path = settings.source_path;
    image.source.tail_address = load_address;
    image.source.tail_type = tail_type(settings.source_path);
    image.source.jump_option = settings.jump_option;
    image.placement = plan_staging(image.bytes, load_address, settings.jump_option);
    const StagedImage& staged = image.placement;
    if (settings.jump_option) {
        if (staged.data_offset == kJmpLength) {
            progress(texts::kFoundJump, load_address, staged.start_address);
        } else {
            progress(texts::kNoJump);
        }
    }
    const std::string end_warning = image_end_warning(staged);
    if (!end_warning.empty()) {
        warning("%s", end_warning.c_str());
    }
    for (const std::string& text : apple2::unpacker_overlap_warnings(staged.load_address, staged.data_length)) {
        warning("%s", text.c_str());
    }
    ExitStatus status = check_temp_lock(settings, lock);
    if (status == StatusOk) {
        status = write_cruncher_input(settings, image);
    }
    if (status != StatusOk) {
        return {status, {}};
    }
    return {StatusOk, std::move(image)};
}

}  // namespace tailpack
