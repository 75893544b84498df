// Headers that a source file should not have. The source is a raw memory
// image, but two common Apple II file formats put a header in front of the
// program, and that header would be unpacked at the load address as part of
// it:
//
// - AppleSingle, which cc65 writes for the Apple II by default. It begins
//   with the magic 00 05 16 00, a 4-byte version and 16 filler bytes, then a
//   2-byte count of entries, each 12 bytes: ID, offset and length, all
//   big-endian. Entry 1 is the data fork, the program itself. In version 2
//   entry 11 is the ProDOS file info: access (2 bytes), file type (2) and aux
//   type (4), big-endian; version 1 laid it out otherwise, so it is read from
//   version 2 files only. cc65 writes 58 bytes: the 26-byte head, two
//   entries and the file info, then the data fork.
// - A DOS 3.3 binary file as it stands on a DOS 3.3 disk: the load address
//   and the length of the rest, each two bytes, low byte first. The address
//   must be the tail's and the length the rest of the file's, so that a raw
//   image is not taken for one by chance.
//
// A file counts only when its header is whole and consistent: the magic
// alone, or entries that run past the file, make no AppleSingle file.
#include <cstdio>
#include <string>

#include "convert/convert.h"

namespace tailpack {

namespace {

constexpr std::uint8_t kAppleSingleMagic[4] = {0x00, 0x05, 0x16, 0x00};
constexpr std::uint32_t kAppleSingleVersion2 = 0x00020000;
constexpr std::size_t kAppleSingleVersionAt = 4;
constexpr std::size_t kAppleSingleCountAt = 24;     // after magic, version and filler
constexpr std::size_t kAppleSingleHeadLength = 26;
constexpr std::size_t kAppleSingleEntryLength = 12;
constexpr std::uint32_t kDataForkId = 1;
constexpr std::uint32_t kProdosFileInfoId = 11;
constexpr std::size_t kProdosFileInfoLength = 8;

constexpr std::size_t kDos33HeaderLength = 4;

std::uint16_t big_endian16(const ImageBuffer& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

std::uint32_t big_endian32(const ImageBuffer& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(big_endian16(bytes, at)) << 16 | big_endian16(bytes, at + 2);
}

std::uint16_t little_endian16(const ImageBuffer& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

bool detect_apple_single(const ImageBuffer& image, SourceHeader& header)
{
    if (image.size() < kAppleSingleHeadLength) {
        return false;
    }
    for (std::size_t i = 0; i < sizeof kAppleSingleMagic; ++i) {
        if (image[i] != kAppleSingleMagic[i]) {
            return false;
        }
    }
    const std::size_t count = big_endian16(image, kAppleSingleCountAt);
    if (count * kAppleSingleEntryLength > image.size() - kAppleSingleHeadLength) {
        return false;
    }
    const bool version2 = big_endian32(image, kAppleSingleVersionAt) == kAppleSingleVersion2;
    SourceHeader found;
    found.kind = HeaderKind::AppleSingle;
    for (std::size_t index = 0; index < count; ++index) {
        const std::size_t at = kAppleSingleHeadLength + index * kAppleSingleEntryLength;
        const std::uint32_t id = big_endian32(image, at);
        const std::uint32_t offset = big_endian32(image, at + 4);
        const std::uint32_t length = big_endian32(image, at + 8);
        if (static_cast<std::uint64_t>(offset) + length > image.size()) {
            return false;
        }
        if (id == kDataForkId && !found.has_data_fork) {
            found.has_data_fork = true;
            found.data_fork_offset = offset;
            found.data_fork_length = length;
        } else if (id == kProdosFileInfoId && version2 && length >= kProdosFileInfoLength &&
                   !found.has_prodos_info) {
            found.has_prodos_info = true;
            found.file_type = big_endian16(image, offset + 2);
            found.aux_type = big_endian32(image, offset + 4);
        }
    }
    header = found;
    return true;
}

bool detect_dos33(const ImageBuffer& image, std::uint16_t load_address, SourceHeader& header)
{
    if (image.size() < kDos33HeaderLength || little_endian16(image, 0) != load_address ||
        little_endian16(image, 2) != image.size() - kDos33HeaderLength) {
        return false;
    }
    header.kind = HeaderKind::Dos33Binary;
    header.dos33_address = little_endian16(image, 0);
    header.dos33_length = little_endian16(image, 2);
    return true;
}

// "1 byte", "2858 bytes".
std::string byte_count(unsigned long count)
{
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string hex(unsigned long value, int digits)
{
    char text[24];
    std::snprintf(text, sizeof text, "%0*lX", digits, value);
    return text;
}

}  // namespace

SourceHeader detect_header(const ImageBuffer& image, std::uint16_t load_address)
{
    SourceHeader header;
    if (!detect_apple_single(image, header)) {
        detect_dos33(image, load_address, header);
    }
    return header;
}

std::string header_warning(const SourceHeader& header, std::uint16_t load_address)
{
    const std::string unpacked = "         its " +
                                 std::string(header.kind == HeaderKind::Dos33Binary ? "4 bytes" : "header") +
                                 " would be unpacked at " + hex(load_address, 4) + " as part of the program.";
    switch (header.kind) {
    case HeaderKind::None:
        break;
    case HeaderKind::AppleSingle: {
        std::string text =
            "WARNING: the source is an AppleSingle file (cc65's default output for the Apple II), not a raw "
            "image:\n" +
            unpacked;
        if (!header.has_data_fork) {
            return text + " It has no data fork.\n";
        }
        text += " Its data fork is " + byte_count(header.data_fork_length) + " at offset " +
                std::to_string(header.data_fork_offset);
        if (header.has_prodos_info) {
            text += ", ProDOS type " + hex(header.file_type, 2) + ", aux type " + hex(header.aux_type, 4);
        }
        return text + ".\n";
    }
    case HeaderKind::Dos33Binary:
        return "WARNING: the source begins with a DOS 3.3 binary file's header (address " +
               hex(header.dos33_address, 4) + ", length " + std::to_string(header.dos33_length) +
               "), not a raw image:\n" + unpacked + " The image is the " + byte_count(header.dos33_length) +
               " after them.\n";
    }
    return std::string();
}

}  // namespace tailpack
