// Which source files plainly carry an AppleSingle or DOS 3.3 header, from
// bytes written out here, near misses included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/detect_header.h"
#include "fixtures/cc65_apple_single.h"

namespace tailpack {
namespace {

ImageBuffer operator+(ImageBuffer left, const ImageBuffer& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

constexpr auto& entry = fixtures::apple_single_entry;  // one entry of the table
using fixtures::apple_single_head;

const ImageBuffer kProgram = {0xA9, 0xC1, 0x60};  // LDA #$C1, RTS

// As cl65 -t apple2 writes it: head, data fork entry (58, 3), ProDOS file
// info entry (50, 8), the file info (access C3, type 06, aux 0803), the fork.
const ImageBuffer& kCc65Header = fixtures::kCc65AppleSingleHeader;

// The record the detection is expected to give.
using Expected = SourceHeader;

Expected apple_single(bool fork, std::uint32_t offset, std::uint32_t length, bool info = false, std::uint16_t type = 0,
                      std::uint32_t aux = 0)
{
    return {HeaderKind::AppleSingle, fork, offset, length, info, type, aux, 0};
}

Expected other_version(bool fork, std::uint32_t offset, std::uint32_t length)
{
    return {HeaderKind::AppleSingleOtherVersion, fork, offset, length, false, 0, 0, 0};
}

Expected dos33(std::uint16_t length)
{
    return {HeaderKind::Dos33Binary, false, 0, 0, false, 0, 0, length};
}

// A raw image that begins as a DOS 3.3 binary for `address` would.
Expected dos33_elsewhere(std::uint16_t address, std::uint16_t length)
{
    return {HeaderKind::None, false, 0, 0, false, 0, 0, 0, true, address, length};
}

// A DOS 3.3 binary as a copy made sector by sector gives it: the header for
// `length` bytes at 0803, then the file made up to `file_size` bytes.
ImageBuffer dos33_file(std::uint16_t length, std::size_t file_size)
{
    ImageBuffer file = {0x03, 0x08, static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8)};
    file.resize(file_size, 0xEA);
    return file;
}

// cc65's file with a ProDOS entry of any type and aux type, as no ProDOS
// file has them.
ImageBuffer with_prodos_entry(std::uint16_t type, std::uint32_t aux)
{
    ImageBuffer file = fixtures::cc65_apple_single(kProgram);
    const std::size_t type_at = fixtures::kCc65FileTypeAt - 1;
    file[type_at] = static_cast<std::uint8_t>(type >> 8);
    file[type_at + 1] = static_cast<std::uint8_t>(type & 0xFF);
    for (std::size_t i = 0; i < 4; ++i) {
        file[fixtures::kCc65AuxTypeAt + i] = static_cast<std::uint8_t>(aux >> (24 - 8 * i));
    }
    return file;
}

const Expected kNone = {};
const Expected kCutShort = {HeaderKind::AppleSingleCutShort, false, 0, 0, false, 0, 0, 0};

TEST(DetectHeader, AppleSingleAndDos33HeadersAndTheirNearMisses)
{
    struct Case {
        const char* name;
        ImageBuffer image;
        std::uint16_t load_address;
        Expected expected;
    };
    const ImageBuffer info = {0x00, 0xC3, 0x00, 0x06, 0x00, 0x00, 0x08, 0x03};
    const ImageBuffer empty_head = apple_single_head(2, 0);
    const std::vector<Case> cases = {
        {"cc65's output", kCc65Header + kProgram, 0x0803, apple_single(true, 58, 3, true, 0x06, 0x0803)},
        {"file info before the fork", apple_single_head(2, 2) + entry(11, 50, 8) + entry(1, 58, 3) + info + kProgram,
         0x0803, apple_single(true, 58, 3, true, 0x06, 0x0803)},
        {"a data fork only", apple_single_head(2, 1) + entry(1, 38, 3) + kProgram, 0x0803, apple_single(true, 38, 3)},
        {"version 1 lays out entry 11 otherwise",
         apple_single_head(1, 2) + entry(1, 58, 3) + entry(11, 50, 8) + info + kProgram, 0x0803,
         apple_single(true, 58, 3)},
        {"file info too short", apple_single_head(2, 2) + entry(1, 58, 3) + entry(11, 50, 7) + info + kProgram, 0x0803,
         apple_single(true, 58, 3)},
        {"no entries", apple_single_head(2, 0), 0x0803, apple_single(false, 0, 0)},
        {"an empty data fork at the very end", apple_single_head(2, 1) + entry(1, 38, 0), 0x0803,
         apple_single(true, 38, 0)},
        // A 26-byte AppleSingle file at 0500 also reads as a DOS 3.3 header
        // of 0500 and 22 bytes; AppleSingle comes first.
        {"both at 0500", apple_single_head(2, 0), 0x0500, apple_single(false, 0, 0)},
        {"the magic alone", {0x00, 0x05, 0x16, 0x00}, 0x0803, kNone},
        {"the magic and half a version", {0x00, 0x05, 0x16, 0x00, 0x00, 0x02}, 0x0803, kNone},
        {"the magic and version 2 alone", {0x00, 0x05, 0x16, 0x00, 0x00, 0x02, 0x00, 0x00}, 0x0803, kCutShort},
        {"one byte short of the head", ImageBuffer(empty_head.begin(), empty_head.end() - 1), 0x0803, kCutShort},
        {"entries past the file", apple_single_head(2, 2) + entry(1, 38, 3) + kProgram, 0x0803, kCutShort},
        {"a data fork past the file", apple_single_head(1, 1) + entry(1, 38, 4) + kProgram, 0x0803, kCutShort},
        {"cc65's header one byte short", ImageBuffer(kCc65Header.begin(), kCc65Header.end() - 1), 0x0803, kCutShort},
        {"version 3", apple_single_head(3, 1) + entry(1, 38, 3) + kProgram, 0x0803, other_version(true, 38, 3)},
        {"version 3 without entries", apple_single_head(3, 0), 0x0803, other_version(false, 0, 0)},
        {"version 3 with entries past the file", apple_single_head(3, 2) + entry(1, 38, 3) + kProgram, 0x0803, kNone},
        {"another magic",
         ImageBuffer{0x00, 0x05, 0x16, 0x07} + ImageBuffer(kCc65Header.begin() + 4, kCc65Header.end()) + kProgram,
         0x0803, kNone},
        {"a DOS 3.3 binary", ImageBuffer{0x03, 0x08, 0x03, 0x00} + kProgram, 0x0803, dos33(3)},
        {"a DOS 3.3 binary of nothing", {0x00, 0x20, 0x00, 0x00}, 0x2000, dos33(0)},
        // A copy of its sectors keeps the rest of the last one.
        {"3000 bytes in 12 sectors", dos33_file(3000, 3072), 0x0803, dos33(3000)},
        {"3 bytes in a sector", dos33_file(3, 256), 0x0803, dos33(3)},
        {"a sector that is all program", dos33_file(252, 256), 0x0803, dos33(252)},
        {"255 bytes of padding", dos33_file(253, 512), 0x0803, dos33(253)},
        {"a whole sector of padding", dos33_file(252, 512), 0x0803, kNone},
        {"padding, not whole sectors", dos33_file(3, 257), 0x0803, kNone},
        {"a length past a whole sector", dos33_file(253, 256), 0x0803, kNone},
        {"padding, another address", dos33_file(3, 256), 0x0800, dos33_elsewhere(0x0803, 3)},
        {"the right address, one byte too long", ImageBuffer{0x03, 0x08, 0x04, 0x00} + kProgram, 0x0803, kNone},
        {"the right address, one byte too short", ImageBuffer{0x03, 0x08, 0x02, 0x00} + kProgram, 0x0803, kNone},
        {"the right length, another address", ImageBuffer{0x00, 0x08, 0x03, 0x00} + kProgram, 0x0803,
         dos33_elsewhere(0x0800, 3)},
        {"the address high byte first", ImageBuffer{0x08, 0x03, 0x03, 0x00} + kProgram, 0x0803,
         dos33_elsewhere(0x0308, 3)},
        {"another address, one byte too long", ImageBuffer{0x00, 0x08, 0x04, 0x00} + kProgram, 0x0803, kNone},
        {"three bytes", {0x03, 0x08, 0x00}, 0x0803, kNone},
        {"a plain image", {0x4C, 0x00, 0x0C, 0xA9, 0xC1, 0x60}, 0x0800, kNone},
        {"an empty image", {}, 0x0800, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SourceHeader header = detect_header(c.image, c.load_address);
        EXPECT_EQ(header.kind, c.expected.kind);
        EXPECT_EQ(header.has_data_fork, c.expected.has_data_fork);
        EXPECT_EQ(header.data_fork_offset, c.expected.data_fork_offset);
        EXPECT_EQ(header.data_fork_length, c.expected.data_fork_length);
        EXPECT_EQ(header.has_prodos_info, c.expected.has_prodos_info);
        EXPECT_EQ(header.file_type, c.expected.file_type);
        EXPECT_EQ(header.aux_type, c.expected.aux_type);
        EXPECT_EQ(header.dos33_length, c.expected.dos33_length);
        EXPECT_EQ(header.dos33_elsewhere, c.expected.dos33_elsewhere);
        EXPECT_EQ(header.dos33_elsewhere_address, c.expected.dos33_elsewhere_address);
        EXPECT_EQ(header.dos33_elsewhere_length, c.expected.dos33_elsewhere_length);
    }
}

TEST(LocateImage, TheDataForkOrTheBodyOrTheWholeFileAndWhatIsSaid)
{
    struct Case {
        const char* name;
        ImageBuffer file;
        const char* source;  // its tail gives the load address
        std::uint16_t load_address;
        bool usable;
        std::size_t offset;
        std::size_t length;
        std::string progress;
        std::string warning;
        std::string error;
    };
    const std::string other_version =
        "the source is an AppleSingle file (cc65's default output for the Apple II), not a raw image:\n"
        "         its header would be unpacked at 0803 as part of the program. Its data fork is 3 bytes at offset "
        "38.";
    const std::vector<Case> cases = {
        {"cc65's output", kCc65Header + kProgram, "HELLO#060803", 0x0803, true, 58, 3,
         "Found an AppleSingle file: packing its data fork of 3 bytes (ProDOS type 06, aux type 0803).", "", ""},
        {"cc65's output named for 0800", kCc65Header + kProgram, "HELLO#060800", 0x0800, false, 0, 0, "", "",
         "HELLO#060800: the AppleSingle file loads at 0803, but its name says 0800; its tail should be #060803."},
        {"a SYSTEM file", fixtures::cc65_apple_single(kProgram, 0xFF, 0x2000), "HELLO#062000", 0x2000, true, 58, 3,
         "Found an AppleSingle file: packing its data fork of 3 bytes (ProDOS type FF, aux type 2000).",
         "the AppleSingle file's ProDOS type is FF, not 06 (BIN).", ""},
        // ProDOS loads a SYSTEM program at 2000, whatever its aux type says.
        {"a SYSTEM file with aux type 0000", fixtures::cc65_apple_single(kProgram, 0xFF, 0x0000), "HELLO#FF2000",
         0x2000, true, 58, 3,
         "Found an AppleSingle file: packing its data fork of 3 bytes (ProDOS type FF, aux type 0000).",
         "the AppleSingle file's ProDOS type is FF, not 06 (BIN).", ""},
        {"a SYSTEM file at another address", fixtures::cc65_apple_single(kProgram, 0xFF, 0x2000), "HELLO#060803",
         0x0803, false, 0, 0, "", "",
         "HELLO#060803: the AppleSingle file is a ProDOS SYSTEM program (type FF), which loads at 2000, but its name "
         "says 0803; its tail should be #FF2000."},
        {"a SYSTEM file whose aux type is the name's", fixtures::cc65_apple_single(kProgram, 0xFF, 0x0803),
         "HELLO#FF0803", 0x0803, false, 0, 0, "", "",
         "HELLO#FF0803: the AppleSingle file is a ProDOS SYSTEM program (type FF), which loads at 2000, but its name "
         "says 0803; its tail should be #FF2000."},
        // No tail loads from C000 up.
        {"a BIN file at D000", fixtures::cc65_apple_single(kProgram, 0x06, 0xD000), "A#060803", 0x0803, false, 0, 0, "",
         "",
         "A#060803: the AppleSingle file loads at D000, but its name says 0803; no tail can load it there, the "
         "highest address is BFFF."},
        {"a BIN file at C000", fixtures::cc65_apple_single(kProgram, 0x06, 0xC000), "A#060803", 0x0803, false, 0, 0, "",
         "",
         "A#060803: the AppleSingle file loads at C000, but its name says 0803; no tail can load it there, the "
         "highest address is BFFF."},
        {"a BIN file at BFFF", fixtures::cc65_apple_single(kProgram, 0x06, 0xBFFF), "A#060803", 0x0803, false, 0, 0, "",
         "", "A#060803: the AppleSingle file loads at BFFF, but its name says 0803; its tail should be #06BFFF."},
        // Entries that describe no ProDOS file check nothing.
        {"a type above FF", with_prodos_entry(0x0106, 0x0803), "A#060800", 0x0800, true, 58, 3,
         "Found an AppleSingle file: packing its data fork of 3 bytes.",
         "the AppleSingle file's ProDOS entry gives type 0106 and aux type 00000803, which no ProDOS file has; its "
         "address is not checked.",
         ""},
        {"an aux type above FFFF", with_prodos_entry(0x06, 0x00010803), "A#060803", 0x0803, true, 58, 3,
         "Found an AppleSingle file: packing its data fork of 3 bytes.",
         "the AppleSingle file's ProDOS entry gives type 0006 and aux type 00010803, which no ProDOS file has; its "
         "address is not checked.",
         ""},
        {"a SYSTEM type with an aux type above FFFF", with_prodos_entry(0xFF, 0x00012000), "A#060803", 0x0803, true, 58,
         3, "Found an AppleSingle file: packing its data fork of 3 bytes.",
         "the AppleSingle file's ProDOS entry gives type 00FF and aux type 00012000, which no ProDOS file has; its "
         "address is not checked.",
         ""},
        {"a data fork of one byte", fixtures::cc65_apple_single({0x60}), "A#060803", 0x0803, true, 58, 1,
         "Found an AppleSingle file: packing its data fork of 1 byte (ProDOS type 06, aux type 0803).", "", ""},
        {"no file info", apple_single_head(2, 1) + entry(1, 38, 3) + kProgram, "A#061000", 0x1000, true, 38, 3,
         "Found an AppleSingle file: packing its data fork of 3 bytes.", "", ""},
        {"an empty data fork", apple_single_head(1, 1) + entry(1, 38, 0), "A#061000", 0x1000, true, 38, 0,
         "Found an AppleSingle file: packing its data fork of 0 bytes.", "", ""},
        {"a fork followed by more", apple_single_head(2, 1) + entry(1, 38, 2) + kProgram, "A#061000", 0x1000, true, 38,
         2, "Found an AppleSingle file: packing its data fork of 2 bytes.", "", ""},
        {"no data fork", apple_single_head(2, 0), "dir/A#060803", 0x0803, false, 0, 0, "", "",
         "dir/A#060803: the AppleSingle file has no data fork."},
        {"cut short", ImageBuffer(kCc65Header.begin(), kCc65Header.end() - 1), "A#060803", 0x0803, false, 0, 0, "", "",
         "A#060803: the AppleSingle file is cut short: its entries run past its end."},
        {"version 3", apple_single_head(3, 1) + entry(1, 38, 3) + kProgram, "A#060803", 0x0803, true, 0, 41, "",
         other_version, ""},
        {"a DOS 3.3 binary", ImageBuffer{0x03, 0x08, 0x03, 0x00} + kProgram, "A#060803", 0x0803, true, 4, 3,
         "Found a DOS 3.3 binary file header: packing the 3 bytes after it.", "", ""},
        {"a DOS 3.3 binary of one byte",
         {0x03, 0x08, 0x01, 0x00, 0x60},
         "A#060803",
         0x0803,
         true,
         4,
         1,
         "Found a DOS 3.3 binary file header: packing the 1 byte after it.",
         "",
         ""},
        {"a DOS 3.3 binary in 12 sectors", dos33_file(3000, 3072), "A#060803", 0x0803, true, 4, 3000,
         "Found a DOS 3.3 binary file header: packing the 3000 bytes after it; the 68 bytes after those, the rest of "
         "its last sector, are left out.",
         "", ""},
        {"a DOS 3.3 binary and a byte of its sector", dos33_file(251, 256), "A#060803", 0x0803, true, 4, 251,
         "Found a DOS 3.3 binary file header: packing the 251 bytes after it; the 1 byte after those, the rest of "
         "its last sector, is left out.",
         "", ""},
        {"a DOS 3.3 binary of nothing in a sector", dos33_file(0, 256), "A#060803", 0x0803, true, 4, 0,
         "Found a DOS 3.3 binary file header: packing the 0 bytes after it; the 252 bytes after those, the rest of "
         "its last sector, are left out.",
         "", ""},
        // The limit holds for the program, not the rest of its sector.
        {"a DOS 3.3 binary of 48 KB and a byte in its sectors", dos33_file(0xC001, 0xC100), "A#060803", 0x0803, false,
         0, 0, "", "",
         "Source image 'A#060803' is 49153 bytes after its DOS 3.3 header; at most 49152 fit in Apple II memory "
         "below C000."},
        {"a raw image", {0x03, 0x08, 0x04, 0x00, 0x60}, "A#060803", 0x0803, true, 0, 5, "", "", ""},
        {"an empty file", {}, "A#060803", 0x0803, true, 0, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SourceImage image =
            locate_image(detect_header(c.file, c.load_address), c.file.size(), c.load_address, c.source);
        EXPECT_EQ(image.usable, c.usable);
        EXPECT_EQ(image.offset, c.offset);
        EXPECT_EQ(image.length, c.length);
        EXPECT_EQ(image.progress, c.progress);
        EXPECT_EQ(image.warning, c.warning);
        EXPECT_EQ(image.error, c.error);
    }
}

TEST(LocateImage, TheLimitOfTheRamBelowC000HoldsForTheImageNotTheFile)
{
    SourceHeader raw;
    SourceHeader fork = apple_single(true, 58, 0xC000);
    SourceHeader body = dos33(0xC000);
    SourceHeader other = other_version(true, 38, 3);
    const std::string most = "; at most 49152 fit in Apple II memory below C000.";
    struct Case {
        const char* name;
        SourceHeader header;
        std::size_t file_size;
        std::string error;  // empty: usable
    };
    SourceHeader fork_over = fork;
    fork_over.data_fork_length = 0xC001;
    SourceHeader body_over = body;
    body_over.dos33_length = 0xC001;
    const std::vector<Case> cases = {
        {"a raw image of 48 KB", raw, 0xC000, ""},
        {"a raw image one byte over", raw, 0xC001, "Source image 'A#060800' is 49153 bytes" + most},
        {"another version one byte over", other, 0xC001, "Source image 'A#060800' is 49153 bytes" + most},
        {"a data fork of 48 KB", fork, 58 + 0xC000, ""},
        {"a data fork one byte over", fork_over, 58 + 0xC001,
         "Source image 'A#060800' is an AppleSingle file whose data fork is 49153 bytes" + most},
        {"a body of 48 KB", body, 4 + 0xC000, ""},
        {"a body one byte over", body_over, 4 + 0xC001,
         "Source image 'A#060800' is 49153 bytes after its DOS 3.3 header" + most},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SourceImage image = locate_image(c.header, c.file_size, 0x0800, "A#060800");
        EXPECT_EQ(image.usable, c.error.empty());
        EXPECT_EQ(image.error, c.error);
        EXPECT_EQ(image.length, c.error.empty() ? std::size_t{0xC000} : 0);
    }
}

TEST(MissingTailHint, OnlyAnAppleSingleFileOfATypeThatLoadsGivesATail)
{
    struct Case {
        const char* name;
        ImageBuffer file;
        std::string hint;
    };
    const std::vector<Case> cases = {
        {"cc65's file", kCc65Header + kProgram,
         "dir/PROG is an AppleSingle file of ProDOS type 06 that loads at 0803: name it dir/PROG#060803."},
        {"a BIN file at BFFF", fixtures::cc65_apple_single(kProgram, 0x06, 0xBFFF),
         "dir/PROG is an AppleSingle file of ProDOS type 06 that loads at BFFF: name it dir/PROG#06BFFF."},
        {"a SYSTEM program, whatever its aux type", fixtures::cc65_apple_single(kProgram, 0xFF, 0x0803),
         "dir/PROG is an AppleSingle file of ProDOS type FF that loads at 2000: name it dir/PROG#FF2000."},
        {"a BIN file at C000", fixtures::cc65_apple_single(kProgram, 0x06, 0xC000), ""},
        {"another type", fixtures::cc65_apple_single(kProgram, 0xFC, 0x0801), ""},
        {"a type above FF", with_prodos_entry(0x0106, 0x0803), ""},
        {"an aux type above FFFF", with_prodos_entry(0x06, 0x00010803), ""},
        {"no ProDOS entry", apple_single_head(2, 1) + entry(1, 38, 3) + kProgram, ""},
        {"cut short", ImageBuffer(kCc65Header.begin(), kCc65Header.end() - 1), ""},
        {"a DOS 3.3 binary", ImageBuffer{0x03, 0x08, 0x03, 0x00} + kProgram, ""},
        {"a raw image", kProgram, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(missing_tail_hint(c.file, "dir/PROG"), c.hint);
    }
}

}  // namespace
}  // namespace tailpack
