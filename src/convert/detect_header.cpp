// The headers that a source file may carry in front of its program. The
// source is meant to be a raw memory image, but two common Apple II file
// formats wrap the program, and the wrapper would otherwise be unpacked at
// the load address as part of it:
//
// - AppleSingle, which cc65 writes for the Apple II by default. It begins
//   with the magic 00 05 16 00, a 4-byte version and 16 filler bytes, then a
//   2-byte count of entries, each 12 bytes: ID, offset and length, all
//   big-endian. Entry 1 is the data fork, the program itself. In version 2
//   entry 11 is the ProDOS file info: access (2 bytes), file type (2) and aux
//   type (4), big-endian; version 1 laid it out otherwise, so it is read from
//   version 2 files only. cc65 writes 58 bytes: the 26-byte head, two
//   entries and the file info, then the data fork. The image is the data
//   fork.
//   The ProDOS entry says where ProDOS would load the file: a BIN file (type
//   06) at its aux type, a SYSTEM program (type FF) at 2000 whatever its aux
//   type. A name whose tail says otherwise is refused, with the tail that
//   fits when tailpack can take one (none loads from C000 up). An entry with
//   a type above FF or an aux type above FFFF describes no ProDOS file: it is
//   warned about and checks nothing.
// - A DOS 3.3 binary file as it stands on a DOS 3.3 disk: the load address
//   and the length of the program, each two bytes, low byte first. The
//   address must be the tail's and the length the rest of the file's, so
//   that a raw image is not taken for one by chance; or, for a file copied
//   off the disk sector by sector, which keeps the rest of its last 256-byte
//   sector after the program, the file's size must be whole sectors and
//   what follows the program less than one. The image is the program. A
//   header that fits the file but gives another address is packed with the
//   rest, as part of the image, and warned about: it may be one, its tail
//   mistyped.
//
// An AppleSingle file whose entries do not fit it, or that has no data fork,
// is refused rather than packed: no image can be made of it.
#include <string>

#include "apple2/apple2_facts.h"
#include "apple2/text.h"
#include "convert/detect_header.h"
#include "texts/fill.h"
#include "texts/message_catalogue.h"

namespace tailpack {

namespace {

constexpr std::uint8_t kAppleSingleMagic[4] = {0x00, 0x05, 0x16, 0x00};
constexpr std::uint32_t kAppleSingleVersion1 = 0x00010000;
constexpr std::uint32_t kAppleSingleVersion2 = 0x00020000;
constexpr std::size_t kAppleSingleVersionAt = 4;
constexpr std::size_t kAppleSingleCountAt = 24;  // after magic, version and filler
constexpr std::size_t kAppleSingleHeadLength = 26;
constexpr std::size_t kAppleSingleEntryLength = 12;
constexpr std::uint32_t kDataForkId = 1;
constexpr std::uint32_t kProdosFileInfoId = 11;
constexpr std::size_t kProdosFileInfoLength = 8;
// The largest type and aux type that a ProDOS file can have.
constexpr std::uint32_t kLargestProdosType = 0xFF;
constexpr std::uint32_t kLargestProdosAuxType = 0xFFFF;

constexpr std::size_t kDos33HeaderLength = 4;
constexpr std::size_t kDos33SectorLength = 256;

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

// Reads the entries of a file that begins with the AppleSingle magic and a
// whole version. False when the head or an entry runs past the end.
bool read_apple_single_entries(const ImageBuffer& file, bool version2, SourceHeader& header)
{
    if (file.size() < kAppleSingleHeadLength) {
        return false;
    }
    const std::size_t count = big_endian16(file, kAppleSingleCountAt);
    if (count * kAppleSingleEntryLength > file.size() - kAppleSingleHeadLength) {
        return false;
    }
    for (std::size_t index = 0; index < count; ++index) {
        const std::size_t at = kAppleSingleHeadLength + index * kAppleSingleEntryLength;
        const std::uint32_t id = big_endian32(file, at);
        const std::uint32_t offset = big_endian32(file, at + 4);
        const std::uint32_t length = big_endian32(file, at + 8);
        if (static_cast<std::uint64_t>(offset) + length > file.size()) {
            return false;
        }
        if (id == kDataForkId && !header.has_data_fork) {
            header.has_data_fork = true;
            header.data_fork_offset = offset;
            header.data_fork_length = length;
        } else if (id == kProdosFileInfoId && version2 && length >= kProdosFileInfoLength && !header.has_prodos_info) {
            header.has_prodos_info = true;
            header.file_type = big_endian16(file, offset + 2);
            header.aux_type = big_endian32(file, offset + 4);
        }
    }
    return true;
}

bool detect_apple_single(const ImageBuffer& file, SourceHeader& header)
{
    if (file.size() < kAppleSingleVersionAt + 4) {
        return false;
    }
    for (std::size_t i = 0; i < sizeof kAppleSingleMagic; ++i) {
        if (file[i] != kAppleSingleMagic[i]) {
            return false;
        }
    }
    const std::uint32_t version = big_endian32(file, kAppleSingleVersionAt);
    const bool known = version == kAppleSingleVersion1 || version == kAppleSingleVersion2;
    SourceHeader found;
    if (!read_apple_single_entries(file, version == kAppleSingleVersion2, found)) {
        // Another version with entries that do not fit: not taken for
        // AppleSingle at all.
        if (!known) {
            return false;
        }
        header = SourceHeader();
        header.kind = HeaderKind::AppleSingleCutShort;
        return true;
    }
    found.kind = known ? HeaderKind::AppleSingle : HeaderKind::AppleSingleOtherVersion;
    header = found;
    return true;
}

bool detect_dos33(const ImageBuffer& file, std::uint16_t load_address, SourceHeader& header)
{
    if (file.size() < kDos33HeaderLength) {
        return false;
    }
    const std::size_t rest = file.size() - kDos33HeaderLength;
    const std::size_t length = little_endian16(file, 2);
    const bool padded = length < rest && rest - length < kDos33SectorLength && file.size() % kDos33SectorLength == 0;
    if (length != rest && !padded) {
        return false;
    }
    const std::uint16_t address = little_endian16(file, 0);
    if (address != load_address) {
        header.dos33_elsewhere = true;
        header.dos33_elsewhere_address = address;
        header.dos33_elsewhere_length = static_cast<std::uint16_t>(length);
        return false;
    }
    header.kind = HeaderKind::Dos33Binary;
    header.dos33_length = static_cast<std::uint16_t>(length);
    return true;
}

using apple2::byte_count;
using apple2::hex;

// The warning for a file with the AppleSingle magic but a version tailpack
// does not read, packed as it is.
std::string other_version_warning(const SourceHeader& header, std::uint16_t load_address)
{
    if (!header.has_data_fork) {
        return texts::fill(texts::kAppleSingleOtherVersionNoFork, {hex(load_address, 4)});
    }
    return texts::fill(texts::kAppleSingleOtherVersion, {hex(load_address, 4), byte_count(header.data_fork_length),
                                                         std::to_string(header.data_fork_offset)});
}

// Whether the ProDOS entry describes a ProDOS file at all.
bool describes_prodos_file(const SourceHeader& header)
{
    return header.has_prodos_info && header.file_type <= kLargestProdosType && header.aux_type <= kLargestProdosAuxType;
}

// The data fork of an AppleSingle file, checked against the name's address.
SourceImage locate_data_fork(const SourceHeader& header, std::uint16_t load_address, const std::string& source_path)
{
    SourceImage image;
    if (!header.has_data_fork) {
        image.usable = false;
        image.error = texts::fill(texts::kAppleSingleNoDataFork, {source_path});
        return image;
    }
    const bool described = describes_prodos_file(header);
    const std::optional<ProdosTail> tail = tail_of_prodos_entry(header);
    if (tail && tail->load_address != load_address) {
        image.usable = false;
        image.error = texts::fill(tail->file_type == apple2::kProdosSystemType ? texts::kAppleSingleSystemElsewhere
                                                                               : texts::kAppleSingleLoadsElsewhere,
                                  {source_path, hex(tail->load_address, 4), hex(load_address, 4),
                                   hex(tail->file_type, 2), hex(tail->load_address, 4)});
        return image;
    }
    if (described && header.file_type == apple2::kProdosBinType && !tail) {
        image.usable = false;
        image.error =
            texts::fill(texts::kAppleSingleTooHigh, {source_path, hex(header.aux_type, 4), hex(load_address, 4),
                                                     hex(apple2::kHighestLoadAddress, 4)});
        return image;
    }
    if (header.has_prodos_info && !described) {
        image.warning = texts::fill(texts::kAppleSingleNoFile, {hex(header.file_type, 4), hex(header.aux_type, 8)});
    } else if (described && header.file_type != apple2::kProdosBinType) {
        image.warning = texts::fill(texts::kAppleSingleNotBin, {hex(header.file_type, 2)});
    }
    image.offset = header.data_fork_offset;
    image.length = header.data_fork_length;
    image.progress = described
                         ? texts::fill(texts::kFoundDataForkWithType,
                                       {byte_count(image.length), hex(header.file_type, 2), hex(header.aux_type, 4)})
                         : texts::fill(texts::kFoundDataFork, {byte_count(image.length)});
    return image;
}

// "Found a DOS 3.3 binary file header: packing the 3000 bytes after it; the
// 68 bytes after those, the rest of its last sector, are left out."
std::string dos33_progress(std::size_t length, std::size_t left_out)
{
    if (left_out == 0) {
        return texts::fill(texts::kFoundDos33Header, {byte_count(length)});
    }
    return texts::fill(left_out == 1 ? texts::kFoundDos33HeaderByteLeftOut : texts::kFoundDos33HeaderLeftOut,
                       {byte_count(length), byte_count(left_out)});
}

// The warning for a raw image that begins as a DOS 3.3 binary file for
// another address would, when the program it describes fits below C000 there.
std::string dos33_elsewhere_warning(const SourceHeader& header)
{
    const std::uint32_t length = header.dos33_elsewhere_length;
    if (!header.dos33_elsewhere || length == 0 || header.dos33_elsewhere_address + length > apple2::kIoStart) {
        return std::string();
    }
    const std::string address = hex(header.dos33_elsewhere_address, 4);
    return texts::fill(texts::kDos33HeaderElsewhere,
                       {address, byte_count(length), hex(apple2::kProdosBinType, 2), address});
}

}  // namespace

std::string image_too_large(const char* format, const std::string& source_path, unsigned long long length)
{
    return texts::fill(format, {source_path, std::to_string(length), std::to_string(apple2::kLargestImage)});
}

std::optional<ProdosTail> tail_of_prodos_entry(const SourceHeader& header)
{
    if (header.kind != HeaderKind::AppleSingle || !describes_prodos_file(header)) {
        return std::nullopt;
    }
    if (header.file_type == apple2::kProdosSystemType) {
        return ProdosTail{apple2::kProdosSystemType, apple2::kProdosSystemLoadAddress};
    }
    if (header.file_type == apple2::kProdosBinType && header.aux_type <= apple2::kHighestLoadAddress) {
        return ProdosTail{apple2::kProdosBinType, static_cast<std::uint16_t>(header.aux_type)};
    }
    return std::nullopt;
}

std::string missing_tail_hint(const ImageBuffer& file, const std::string& source_path)
{
    // No address to hold a DOS 3.3 header against: only AppleSingle can say.
    SourceHeader header;
    if (!detect_apple_single(file, header)) {
        return std::string();
    }
    const std::optional<ProdosTail> tail = tail_of_prodos_entry(header);
    if (!tail) {
        return std::string();
    }
    const std::string type = hex(tail->file_type, 2);
    const std::string address = hex(tail->load_address, 4);
    return texts::fill(texts::kAppleSingleNameIt, {source_path, type, address, source_path, type, address});
}

SourceHeader detect_header(const ImageBuffer& file, std::uint16_t load_address)
{
    SourceHeader header;
    if (!detect_apple_single(file, header)) {
        detect_dos33(file, load_address, header);
    }
    return header;
}

SourceImage locate_image(const SourceHeader& header, std::size_t file_size, std::uint16_t load_address,
                         const std::string& source_path)
{
    SourceImage image;
    image.length = file_size;
    const char* too_large = texts::kSourceTooLarge;
    switch (header.kind) {
    case HeaderKind::None: image.warning = dos33_elsewhere_warning(header); break;
    case HeaderKind::AppleSingle:
        image = locate_data_fork(header, load_address, source_path);
        too_large = texts::kDataForkTooLarge;
        break;
    case HeaderKind::AppleSingleCutShort:
        image.usable = false;
        image.error = texts::fill(texts::kAppleSingleCutShort, {source_path});
        break;
    case HeaderKind::AppleSingleOtherVersion: image.warning = other_version_warning(header, load_address); break;
    case HeaderKind::Dos33Binary:
        image.offset = kDos33HeaderLength;
        image.length = header.dos33_length;
        image.progress = dos33_progress(image.length, file_size > kDos33HeaderLength + image.length
                                                          ? file_size - kDos33HeaderLength - image.length
                                                          : 0);
        too_large = texts::kDos33BodyTooLarge;
        break;
    }
    if (image.usable && image.length > apple2::kLargestImage) {
        image.usable = false;
        image.error = image_too_large(too_large, source_path, image.length);
    }
    if (!image.usable) {
        image.offset = 0;
        image.length = 0;
        image.progress.clear();
        image.warning.clear();
    }
    return image;
}

}  // namespace tailpack
