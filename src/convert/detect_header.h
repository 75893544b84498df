// The headers that a source file may carry in front of its program, and
// where the image lies in the file by them.
#ifndef TAILPACK_CONVERT_DETECT_HEADER_H
#define TAILPACK_CONVERT_DETECT_HEADER_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "convert/image_buffer.h"

namespace tailpack {

// The header that a source file may carry in front of its program.
enum class HeaderKind {
    None,                     // a raw image
    AppleSingle,              // an AppleSingle file, version 1 or 2, whose entries fit the file
    AppleSingleCutShort,      // the same, but its head or an entry runs past the end of the file
    AppleSingleOtherVersion,  // the AppleSingle magic, another version, and entries that fit
    Dos33Binary,              // a DOS 3.3 binary file's 4-byte header
};

struct SourceHeader {
    HeaderKind kind = HeaderKind::None;
    // AppleSingle: the data fork (entry 1) and the ProDOS file info (entry
    // 11, version 2 only), when the file has them.
    bool has_data_fork = false;
    std::uint32_t data_fork_offset = 0;
    std::uint32_t data_fork_length = 0;
    bool has_prodos_info = false;
    std::uint16_t file_type = 0;
    std::uint32_t aux_type = 0;
    // DOS 3.3 binary: the length its 4-byte header gives (its address is
    // the name's).
    std::uint16_t dos33_length = 0;
    // A raw image that begins as a DOS 3.3 binary file for another address
    // would: that address, and a length that fits the file.
    bool dos33_elsewhere = false;
    std::uint16_t dos33_elsewhere_address = 0;
    std::uint16_t dos33_elsewhere_length = 0;
};

// Where the image lies in a source file, by the file's header, and what is
// said about it. Each text is the bare message (the warning without
// "WARNING: "), without the final newline, or empty.
struct SourceImage {
    bool usable = true;      // false: the run ends with status 2 after `error`
    std::size_t offset = 0;  // the image's first byte in the file
    std::size_t length = 0;  // the image's size
    std::string progress;    // the progress line: the header found and unwrapped
    std::string warning;     // a warning
    std::string error;       // the error, when not usable
};

// The error for an image too large for the RAM below C000: the catalogue's
// text for where it lies (texts::kSourceTooLarge, kDataForkTooLarge,
// kDos33BodyTooLarge) with the source, its length and the limit.
std::string image_too_large(const char* format, const std::string& source_path, unsigned long long length);

// Whether the source file begins with an AppleSingle header or a DOS 3.3
// binary header (whose address must be `load_address`; one for another
// address is only noted).
SourceHeader detect_header(const ImageBuffer& file, std::uint16_t load_address);

// The tail of the file that an AppleSingle file's ProDOS entry describes,
// where tailpack can take one: type 06 at its aux type up to BFFF, or type
// FF at 2000, where ProDOS loads a SYSTEM program.
struct ProdosTail {
    std::uint8_t file_type = 0;
    std::uint16_t load_address = 0;
};
std::optional<ProdosTail> tail_of_prodos_entry(const SourceHeader& header);

// For a source named without a tail: the line that gives the tail its
// AppleSingle header names ("PROG is an AppleSingle file of ProDOS type 06
// that loads at 0803: name it PROG#060803."), or empty when it names none.
std::string missing_tail_hint(const ImageBuffer& file, const std::string& source_path);

// Where the image lies in a source file of `file_size` bytes with `header`,
// loaded at `load_address` by its name `source_path`: the data fork of an
// AppleSingle file, the program of a DOS 3.3 binary, or the whole file. Refuses
// a file whose header contradicts itself or the name, and an image larger
// than the RAM below C000.
SourceImage locate_image(const SourceHeader& header, std::size_t file_size, std::uint16_t load_address,
                         const std::string& source_path);

}  // namespace tailpack

#endif
