// Which source files plainly carry an AppleSingle or DOS 3.3 header, from
// bytes written out here, near misses included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/convert.h"

namespace tailpack {
namespace {

// The left operand is a copy, so chains such as kCc65Header + kProgram build a new buffer and
// leave the shared constants as they were.
ImageBuffer operator+(ImageBuffer left, const ImageBuffer& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// The 26-byte head of an AppleSingle file: magic, version, 16 filler bytes
// and the count of entries.
ImageBuffer apple_single_head(std::uint8_t version, std::uint8_t entries)
{
    // The version is the second byte of its four, so version 2 reads high byte first as 00020000.
    ImageBuffer head = {0x00, 0x05, 0x16, 0x00, 0x00, version, 0x00, 0x00};
    // The 4 magic bytes and 4 version bytes grow to 24 with the zero filler. The two count bytes
    // added below bring the head to 26, the base of every offset in the table of cases.
    head.resize(24, 0x00);
    return head + ImageBuffer{0x00, entries};
}

// One 12-byte entry; offsets and lengths here fit in a byte.
ImageBuffer entry(std::uint8_t id, std::uint8_t offset, std::uint8_t length)
{
    // Three big-endian 32-bit fields, id, offset and length, with just the lowest byte of each
    // set. Offsets count from the start of the file, not from the end of the entries.
    return {0, 0, 0, id, 0, 0, 0, offset, 0, 0, 0, length};
}

// Its three bytes are the 3 in the fork lengths and DOS 3.3 lengths below. A change of size here
// means changing those numbers too.
const ImageBuffer kProgram = {0xA9, 0xC1, 0x60};  // LDA #$C1, RTS

// As cl65 -t apple2 writes it: head, data fork entry (58, 3), ProDOS file
// info entry (50, 8), the file info (access C3, type 06, aux 0803), the fork.
const ImageBuffer kCc65Header = {
    0x00, 0x05, 0x16, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
    0x00, 0x3A, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x32, 0x00, 0x00,
    0x00, 0x08, 0x00, 0xC3, 0x00, 0x06, 0x00, 0x00, 0x08, 0x03,
};

// The record the detection is expected to give.
using Expected = SourceHeader;

// Leaving out the last three arguments says that no file info is expected, and the type and aux
// must then be zero as well. The two closing zeros are the DOS 3.3 fields, which an AppleSingle
// result leaves unset.
Expected apple_single(bool fork, std::uint32_t offset, std::uint32_t length, bool info = false,
                      std::uint16_t type = 0, std::uint32_t aux = 0)
{
    return {HeaderKind::AppleSingle, fork, offset, length, info, type, aux, 0, 0};
}

// The mirror of apple_single: the fork and file info fields must stay false or zero when the
// header is a DOS 3.3 one.
Expected dos33(std::uint16_t address, std::uint16_t length)
{
    return {HeaderKind::Dos33Binary, false, 0, 0, false, 0, 0, address, length};
}

// Near misses are compared with this in every field the loop checks, so a header that is turned
// down halfway must not leave an offset or a length behind in the result.
const Expected kNone = {};

TEST(DetectHeader, AppleSingleAndDos33HeadersAndTheirNearMisses)
{
    struct Case {
        const char* name;
        ImageBuffer image;
        // Passed to detect_header beside the image. The DOS 3.3 cases turn on it: the same four
        // bytes count as a header just when their address equals this one.
        std::uint16_t load_address;
        Expected expected;
    };
    // Two bytes of access, two of type and four of aux, high byte first. This is the 8 bytes that
    // entry 11 has to span; the case with length 7 expects the fork to be found but no file info.
    const ImageBuffer info = {0x00, 0xC3, 0x00, 0x06, 0x00, 0x00, 0x08, 0x03};
    // Offsets follow from the number of entries: with one, data starts at 26 + 12 = 38; with two,
    // at 26 + 24 = 50, and a fork behind the 8 info bytes at 58. The limits are tested from both
    // sides: a fork of 0 bytes at 38 ends exactly at the end of a 38-byte file and is accepted,
    // while 4 bytes at 38 would end at 42 in a file of 41 and is refused. DOS 3.3 headers are low
    // byte first, so 03 08 03 00 means address 0803 and length 3.
    const std::vector<Case> cases = {
        {"cc65's output", kCc65Header + kProgram, 0x0803, apple_single(true, 58, 3, true, 0x06, 0x0803)},
        {"file info before the fork", apple_single_head(2, 2) + entry(11, 50, 8) + entry(1, 58, 3) + info + kProgram,
         0x0803, apple_single(true, 58, 3, true, 0x06, 0x0803)},
        {"a data fork only", apple_single_head(2, 1) + entry(1, 38, 3) + kProgram, 0x0803,
         apple_single(true, 38, 3)},
        {"version 1 lays out entry 11 otherwise",
         apple_single_head(1, 2) + entry(1, 58, 3) + entry(11, 50, 8) + info + kProgram, 0x0803,
         apple_single(true, 58, 3)},
        {"file info too short", apple_single_head(2, 2) + entry(1, 58, 3) + entry(11, 50, 7) + info + kProgram,
         0x0803, apple_single(true, 58, 3)},
        {"no entries", apple_single_head(2, 0), 0x0803, apple_single(false, 0, 0)},
        {"an empty data fork at the very end", apple_single_head(2, 1) + entry(1, 38, 0), 0x0803,
         apple_single(true, 38, 0)},
        // A 26-byte AppleSingle file at 0500 also reads as a DOS 3.3 header
        // of 0500 and 22 bytes; AppleSingle comes first.
        {"both at 0500", apple_single_head(2, 0), 0x0500, apple_single(false, 0, 0)},
        {"the magic alone", {0x00, 0x05, 0x16, 0x00}, 0x0803, kNone},
        {"one byte short of the head", ImageBuffer{0x00, 0x05, 0x16, 0x00} + ImageBuffer(21, 0x00), 0x0803, kNone},
        {"entries past the file", apple_single_head(2, 2) + entry(1, 38, 3) + kProgram, 0x0803, kNone},
        {"a data fork past the file", apple_single_head(2, 1) + entry(1, 38, 4) + kProgram, 0x0803, kNone},
        {"another magic", ImageBuffer{0x00, 0x05, 0x16, 0x07} + ImageBuffer(kCc65Header.begin() + 4, kCc65Header.end()) +
                              kProgram,
         0x0803, kNone},
        {"a DOS 3.3 binary", ImageBuffer{0x03, 0x08, 0x03, 0x00} + kProgram, 0x0803, dos33(0x0803, 3)},
        {"a DOS 3.3 binary of nothing", {0x00, 0x20, 0x00, 0x00}, 0x2000, dos33(0x2000, 0)},
        {"the right address, one byte too long", ImageBuffer{0x03, 0x08, 0x04, 0x00} + kProgram, 0x0803, kNone},
        {"the right address, one byte too short", ImageBuffer{0x03, 0x08, 0x02, 0x00} + kProgram, 0x0803, kNone},
        {"the right length, another address", ImageBuffer{0x00, 0x08, 0x03, 0x00} + kProgram, 0x0803, kNone},
        {"the address high byte first", ImageBuffer{0x08, 0x03, 0x03, 0x00} + kProgram, 0x0803, kNone},
        {"three bytes", {0x03, 0x08, 0x00}, 0x0803, kNone},
        {"a plain image", {0x4C, 0x00, 0x0C, 0xA9, 0xC1, 0x60}, 0x0800, kNone},
        {"an empty image", {}, 0x0800, kNone},
    };
    for (const Case& c : cases) {
        // Failures below name the case they belong to, since the line numbers are the same for all
        // of them.
        SCOPED_TRACE(c.name);
        const SourceHeader header = detect_header(c.image, c.load_address);
        // EXPECT rather than ASSERT, so one wrong field hides neither the other fields nor the
        // later cases.
        EXPECT_EQ(header.kind, c.expected.kind);
        EXPECT_EQ(header.has_data_fork, c.expected.has_data_fork);
        EXPECT_EQ(header.data_fork_offset, c.expected.data_fork_offset);
        EXPECT_EQ(header.data_fork_length, c.expected.data_fork_length);
        EXPECT_EQ(header.has_prodos_info, c.expected.has_prodos_info);
        EXPECT_EQ(header.file_type, c.expected.file_type);
        EXPECT_EQ(header.aux_type, c.expected.aux_type);
        EXPECT_EQ(header.dos33_address, c.expected.dos33_address);
        EXPECT_EQ(header.dos33_length, c.expected.dos33_length);
    }
}

}  // namespace
}  // namespace tailpack
