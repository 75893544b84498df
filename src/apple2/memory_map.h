// The Apple II memory map as a self-extracting program sees it, for the 6502
// core's Bus.
//
//   0000-BFFF  RAM, 48 KB. An Applesoft program loads at 0801 and everything
//              it unpacks must land here.
//   C000-CFFF  I/O: soft switches, slot I/O and slot ROMs. Touching them has
//              side effects (a read of C0xx can flip the display, switch the
//              language card or start a disk motor), so every read and write
//              is a hazard.
//   D000-FFFF  the Applesoft and monitor ROM. Writes do nothing on the real
//              machine and are a hazard here too, as they mean the unpacker is
//              writing where it believes RAM to be. Reads are also a hazard:
//              the ROM is not modelled, so they give kUnmappedValue, and an
//              unpacker has no reason to read it.
//
// The map counts every access to C000-FFFF and keeps the first one, with the
// address of the instruction that made it (the run loop says which instruction
// is running). Of the writes to RAM outside the image it keeps the first
// to each of the two parts that a program converted for ProDOS must leave
// alone, the page-3 vectors at 03D0-03FF (DOS and ProDOS entry, reset, IRQ
// and & vectors) and the ProDOS global page at BF00-BFFF; and each byte
// keeps a mark until the unpacker writes it, from which the bytes written
// outside the table of what an unpacker may write (work_ram.h) are found
// when the run is judged.
//
// It also keeps count of the image's bytes that do not yet stand at their
// place, updated by each write into the image, so that the run loop can ask
// at no cost whether the image is in place each time control reaches the
// entry. And it notes whether the run has depended on RAM that nobody set:
// a read of such a byte, or an arrival at the entry with image bytes that
// only the fill holds. (A run that did neither comes out the same whatever
// the machine had in its free RAM; the check makes its second run all the
// same, as the processor and the registers may differ too.) Each byte of the
// image below the page-3 vectors keeps, besides, whether the unpacker used
// it for its own before the image's byte came: where the image
// lies over the unpacker's own work RAM (unpacker_clash.h).
//
// The common accesses are cheap, as the check runs the unpacker's million
// or so instructions through them: a read or fetch is one load and one test
// of the marks, whatever the address (an opcode's fetch none, as the run
// loop has looked at it already); a write into the image two compares and
// the count's update (below 03D0 also the marks of whose value it is); one
// to 0400-BEFF
// outside it one compare more, and one to pages 0-3 below the vectors a
// third. Only writes to the vectors, the global page and C000-FFFF take the
// longer way.
#ifndef TAILPACK_APPLE2_MEMORY_MAP_H
#define TAILPACK_APPLE2_MEMORY_MAP_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "apple2/apple2_facts.h"
#include "apple2/free_ram_fill.h"
#include "common/compiler.h"

namespace apple2 {

constexpr std::uint16_t kRomStart = 0xD000;
constexpr std::uint16_t kVectorsStart = 0x03D0;
constexpr std::uint16_t kVectorsEnd = 0x0400;  // one past the page-3 vectors
constexpr std::uint16_t kGlobalPageStart = 0xBF00;

// What a read of I/O or ROM gives. Any fixed value keeps the runs
// deterministic; such a read fails the check in any case.
constexpr std::uint8_t kUnmappedValue = 0x00;
// MemoryMap::fetch relies on it: a byte with a read mark holds 00.
static_assert(kUnmappedValue == 0x00, "C000-FFFF read as 00");

enum class Access : std::uint8_t { Read, Write };
enum class Region : std::uint8_t { Io, Rom };

struct Hazard {
    std::uint16_t address = 0;
    Access access = Access::Read;
    Region region = Region::Io;
    std::uint16_t instruction_pc = 0;  // the instruction that made the access
};

struct WatchedWrite {
    bool happened = false;
    std::uint16_t address = 0;  // of the first such write
};

// Each byte of the 64 KB the 6502 sees is held as 16 bits: the value in the
// low byte, marks in the high byte.
//   kNeverSet    nothing has set the byte yet, neither the load nor a write;
//                goes at the first read, which is noted, or the first write.
//                Only a map filled with 00 gives it (see the constructor).
//   kNotWritten  the unpacker has not written the byte yet; only a write
//                takes it away. What the table of work RAM forbids is found
//                from it afterwards, instead of at each write.
//   kUnmapped    C000-FFFF, where every access is a hazard; the value is
//                kUnmappedValue.
//   kMachine     the machine set the byte for the program, as Applesoft's
//                CALL leaves it (machine_bytes.h): neither unset nor the
//                unpacker's, so a read of it is no read of what nobody set;
//                it goes, with kNotWritten, at the first write.
constexpr std::uint16_t kNeverSet = 0x0100;
constexpr std::uint16_t kNotWritten = 0x0200;
constexpr std::uint16_t kUnmapped = 0x0400;
constexpr std::uint16_t kMachine = 0x0800;
//   kForeign     for the follow past the entry: a byte that the program
//                wrote from a value it read from bytes that were neither its
//                own nor the machine's (follow_program.cpp); it goes at the
//                next write.
constexpr std::uint16_t kForeign = 0x1000;
// Two marks of the image's bytes below the page-3 vectors, which only the
// unpacker's writes give and which stay once given: from them the image's
// bytes that the unpacker used as its own work RAM are found when a run has
// failed (unpacker_clash.h).
//   kLanded      the unpacker has written the image's own byte there.
//   kOwnValue    before that, it wrote another value there: its own; or it
//                wrote the image's byte there once more, so that the first
//                was its own work that held the same value (a table entry of
//                00 where the image has a 00).
constexpr std::uint16_t kLanded = 0x4000;
constexpr std::uint16_t kOwnValue = 0x8000;
// The marks that make a read or a fetch leave the common path.
constexpr std::uint16_t kReadMarks = kNeverSet | kUnmapped;

// Holds the memory itself, so that an access is one indexed load from the
// map; best made on the heap (128 KB).
class MemoryMap {
public:
    // image (image_length bytes, kept by the caller for the map's life) is
    // what must come to stand from image_start; its own bytes' writes are
    // held against nothing. The range may run past FFFF; its bytes from C000
    // up can never be in place. The program's program_length bytes are
    // loaded at 0801, with the 0 before them at 0800; every other byte of RAM
    // holds the fill until load() or the unpacker sets it. Only a map filled
    // with 00 watches for reads of what nobody set (the first run's): so a
    // byte with a read mark always
    // holds 00, which lets fetch() look at the marks only for a 00.
    // The pattern's bytes come from seed (free_ram_fill.h).
    MemoryMap(const std::uint8_t* image, std::uint16_t image_start, std::size_t image_length,
              const std::uint8_t* program, std::size_t program_length, FreeRamFill fill, std::uint64_t seed = 0)
        : image_(image), image_start_(image_start), image_ram_length_(bytes_below_io(image_start, image_length)),
          image_end_(static_cast<std::uint64_t>(image_start) + image_length), watches_unset_(fill == FreeRamFill::Zero)
    {
        if (watches_unset_) {
            std::fill(cells_.begin(), cells_.begin() + kIoStart, static_cast<std::uint16_t>(kNeverSet | kNotWritten));
        } else {
            const PatternSource pattern(seed);
            static_assert(kIoStart % PatternSource::kBytesPerNumber == 0, "RAM is filled eight bytes at a time");
            for (std::uint32_t address = 0; address < kIoStart; address += PatternSource::kBytesPerNumber) {
                const std::uint64_t number =
                    PatternSource::without_zero_bytes(pattern.number(address / PatternSource::kBytesPerNumber));
                for (std::uint32_t index = 0; index < PatternSource::kBytesPerNumber; ++index) {
                    cells_[address + index] =
                        static_cast<std::uint16_t>(kNotWritten | ((number >> (8 * index)) & 0xFF));
                }
            }
        }
        std::fill(cells_.begin() + kIoStart, cells_.end(), static_cast<std::uint16_t>(kUnmapped | kUnmappedValue));
        const std::size_t loaded = program_length < kLargestProgram ? program_length : kLargestProgram;
        cells_[kApplesoftProgramStart - 1] = kNotWritten;
        std::uint16_t* const program_cells = cells_.data() + kApplesoftProgramStart;
        for (std::size_t offset = 0; offset < loaded; ++offset) {
            program_cells[offset] = static_cast<std::uint16_t>(kNotWritten | program[offset]);
        }
        differing_ = image_length - image_ram_length_;
        for (std::uint32_t offset = 0; offset < image_ram_length_; ++offset) {
            differing_ += static_cast<std::uint8_t>(cells_[image_start_ + offset]) != image_[offset];
        }
    }

    // Puts a byte in place before the run, as loading does.
    void load(std::uint16_t address, std::uint8_t value)
    {
        const std::uint32_t offset = address - image_start_;
        if (offset < image_ram_length_) {
            store_in_image(address, offset, value);
        } else if (address < kIoStart) {
            cells_[address] = static_cast<std::uint16_t>(kNotWritten | value);
        }
    }

    // Puts another image in place of this one, as if it had been unpacked
    // there instead (image, image_length bytes kept by the caller for the
    // map's life): the bytes of the old image below C000 become bytes that
    // nobody wrote, holding 00, and the new image's bytes stand at their
    // place, written. The rest of memory and its marks stay as they are.
    void move_image(const std::uint8_t* image, std::uint16_t image_start, std::size_t image_length)
    {
        const auto unset = static_cast<std::uint16_t>(watches_unset_ ? kNeverSet | kNotWritten : kNotWritten);
        std::fill(cells_.begin() + image_start_, cells_.begin() + image_start_ + image_ram_length_, unset);
        image_ = image;
        image_start_ = image_start;
        image_ram_length_ = bytes_below_io(image_start, image_length);
        image_end_ = static_cast<std::uint64_t>(image_start) + image_length;
        for (std::uint32_t offset = 0; offset < image_ram_length_; ++offset) {
            cells_[image_start_ + offset] = image_[offset];
        }
        differing_ = image_length - image_ram_length_;
        image_all_set_ = true;
    }

    // Puts a byte that the machine set for the program (machine_bytes.h),
    // unless the unpacker has written the byte: its own bytes stand. None
    // from C000 up.
    void set_by_machine(std::uint16_t address, std::uint8_t value)
    {
        if (address < kIoStart && !written(address)) {
            put_by_machine(address, value);
        }
    }

    // The same, over whatever the byte holds: for the follow, where the
    // machine's routines change the bytes that the machine keeps.
    void put_by_machine(std::uint16_t address, std::uint8_t value)
    {
        if (address >= kIoStart) {
            return;
        }
        const std::uint32_t offset = address - image_start_;
        if (offset < image_ram_length_) {
            store_in_image(address, offset, value);
        }
        cells_[address] = static_cast<std::uint16_t>(kMachine | kNotWritten | value);
    }

    // Marks a byte just written as written from a value of unknown origin
    // (kForeign). None from C000 up.
    void mark_foreign(std::uint16_t address)
    {
        if (address < kIoStart) {
            cells_[address] = static_cast<std::uint16_t>(cells_[address] | kForeign);
        }
    }

    // The Bus of the 6502 core. A read or fetch of RAM that something has
    // set is one load and one test. A fetch tests the value first: the run
    // loop has already found the opcode not 00, so for it the compiler
    // leaves the test out.
    std::uint8_t fetch(std::uint16_t address)
    {
        const std::uint16_t cell = cells_[address];
        if (TAILPACK_UNLIKELY(static_cast<std::uint8_t>(cell) == 0 && (cell & kReadMarks) != 0)) {
            return marked_read(address);
        }
        return static_cast<std::uint8_t>(cell);
    }
    std::uint8_t read(std::uint16_t address)
    {
        const std::uint16_t cell = cells_[address];
        if (TAILPACK_UNLIKELY((cell & kReadMarks) != 0)) {
            return marked_read(address);
        }
        return static_cast<std::uint8_t>(cell);
    }
    // A write into the image costs two compares and the count's update
    // (below 03D0, where the image lies over the unpacker's own work RAM,
    // also its two marks); one to 0400-BEFF elsewhere one compare more, and
    // one to pages 0 to 3 (the compiler often knows the address is there) a
    // third.
    void write(std::uint16_t address, std::uint8_t value)
    {
        const std::uint32_t offset = address - image_start_;
        if (offset < image_ram_length_) {
            if (address < kVectorsStart) {
                store_in_low_image(address, offset, value);
            } else {
                store_in_image(address, offset, value);
            }
            return;
        }
        if (static_cast<std::uint16_t>(address - kVectorsEnd) < kGlobalPageStart - kVectorsEnd ||
            address < kVectorsStart) {
            cells_[address] = value;
            return;
        }
        watched_write(address, value);
    }

    // A read whose value the CPU does not use, a taken branch's: only an
    // access to C000-FFFF, never a read of a byte nobody set, as the value
    // makes no difference to the run.
    void dummy_read(std::uint16_t address)
    {
        if (TAILPACK_UNLIKELY(address >= kIoStart)) {
            record_hazard(address, Access::Read);
        }
    }

    // A byte of RAM as it stands, for the run loop's look at the next opcode
    // and for checking. Access here is not recorded; from C000 up it gives
    // kUnmappedValue.
    std::uint8_t peek(std::uint16_t address) const { return static_cast<std::uint8_t>(cells_[address]); }

    // True when every byte of the image stands at its place.
    bool image_in_place() const { return differing_ == 0; }

    // Control reached the entry with the image not in place: the program
    // is not entered yet.
    void note_pass()
    {
        if (!image_unset_at_pass_ && !image_all_set()) {
            image_unset_at_pass_ = true;
        }
    }

    // True when what the run did so far is the same whatever the RAM that
    // nobody set holds: it never read such memory, and each arrival at the
    // entry found every byte of the image set by the load or a write.
    bool independent_of_unset_ram()
    {
        return watches_unset_ && !read_unset_ && !image_unset_at_pass_ && image_all_set();
    }

    // The address of the instruction about to run, for the hazard record.
    void set_instruction_pc(std::uint16_t pc) { instruction_pc_ = pc; }

    std::uint64_t hazard_count() const { return hazard_count_; }
    const Hazard& first_hazard() const { return first_hazard_; }  // when hazard_count() > 0
    const WatchedWrite& vector_write() const { return vector_write_; }
    const WatchedWrite& global_page_write() const { return global_page_write_; }
    // True when the unpacker has written the byte of RAM (or load() put an
    // image byte in place); for C000-FFFF it says nothing. What the table
    // of its work RAM forbids is found from it (work_ram.h).
    bool written(std::uint16_t address) const { return (cells_[address] & kNotWritten) == 0; }
    // True when the unpacker has written none of the `count` bytes from
    // `first` (all below C000): one pass over them that the compiler can
    // make several bytes at a time, for the scan of what it wrote.
    bool none_written(std::uint16_t first, std::uint32_t count) const
    {
        std::uint16_t marks = kNotWritten;
        const std::uint16_t* const cells = cells_.data() + first;
        for (std::uint32_t index = 0; index < count; ++index) {
            marks = static_cast<std::uint16_t>(marks & cells[index]);
        }
        return (marks & kNotWritten) != 0;
    }
    // True when the byte holds what the machine set (set_by_machine), which
    // nothing has written over since.
    bool machine_byte(std::uint16_t address) const { return (cells_[address] & kMachine) != 0; }
    // The byte's marks, the high byte of its cell.
    std::uint16_t marks(std::uint16_t address) const { return static_cast<std::uint16_t>(cells_[address] & 0xFF00); }
    // True when the byte was last written from a value of unknown origin.
    bool foreign(std::uint16_t address) const { return (cells_[address] & kForeign) != 0; }
    // True when the unpacker used this byte of the image, below 03D0, for
    // its own before the image's byte came there: it wrote another value
    // there first, or wrote the image's value there twice.
    bool held_own_value(std::uint16_t address) const { return (cells_[address] & kOwnValue) != 0; }
    // True for a byte of the image below C000.
    bool in_image(std::uint16_t address) const
    {
        return static_cast<std::uint32_t>(address - image_start_) < image_ram_length_;
    }
    std::uint16_t image_start() const { return static_cast<std::uint16_t>(image_start_); }
    std::uint64_t image_end() const { return image_end_; }  // one past the image's last byte

private:
    static std::uint32_t bytes_below_io(std::uint16_t start, std::size_t length)
    {
        if (start >= kIoStart) {
            return 0;
        }
        const std::size_t room = kIoStart - start;
        return static_cast<std::uint32_t>(length < room ? length : room);
    }

    // A store into the image's byte at offset, kept count of.
    void store_in_image(std::uint16_t address, std::uint32_t offset, std::uint8_t value)
    {
        const auto old = static_cast<std::uint8_t>(cells_[address]);
        cells_[address] = value;
        const std::uint8_t wanted = image_[offset];
        differing_ += value != wanted;
        differing_ -= old != wanted;
    }

    // A store into the image below the page-3 vectors, where the unpacker
    // keeps its own work: with the marks of whose value it is.
    void store_in_low_image(std::uint16_t address, std::uint32_t offset, std::uint8_t value)
    {
        const auto marks = static_cast<std::uint16_t>(cells_[address] & (kLanded | kOwnValue));
        const bool landed = (marks & kLanded) != 0;
        const bool image_byte = value == image_[offset];
        // Another value once the image's byte has come spoils it, but says
        // nothing of what the byte held before.
        const std::uint16_t mark = image_byte ? (landed ? kOwnValue : kLanded) : (landed ? 0 : kOwnValue);
        store_in_image(address, offset, value);
        cells_[address] = static_cast<std::uint16_t>(cells_[address] | marks | mark);
    }

    // True when every byte of the image below C000 has been set. Marks only
    // ever go, so once true it stays true.
    bool image_all_set()
    {
        if (!image_all_set_) {
            std::uint16_t marks = 0;
            const std::uint16_t* const image_cells = cells_.data() + image_start_;
            for (std::uint32_t offset = 0; offset < image_ram_length_; ++offset) {
                marks |= image_cells[offset];
            }
            image_all_set_ = (marks & kNeverSet) == 0;
        }
        return image_all_set_;
    }

    // A read of I/O or ROM, or of memory never set: that makes the run
    // depend on what the machine had there. Once is enough to know: the
    // mark goes, so that a loop over such memory costs this once per byte.
    std::uint8_t marked_read(std::uint16_t address)
    {
        const std::uint16_t cell = cells_[address];
        if ((cell & kUnmapped) != 0) {
            record_hazard(address, Access::Read);
            return kUnmappedValue;
        }
        read_unset_ = true;
        cells_[address] = static_cast<std::uint16_t>(cell & ~kNeverSet);
        return static_cast<std::uint8_t>(cell);
    }

    // A write to the page-3 vectors, the ProDOS global page, I/O or ROM.
    void watched_write(std::uint16_t address, std::uint8_t value)
    {
        if (address >= kIoStart) {
            record_hazard(address, Access::Write);
            return;
        }
        cells_[address] = value;
        watch(address < kGlobalPageStart ? vector_write_ : global_page_write_, address);
    }

    void record_hazard(std::uint16_t address, Access access)
    {
        if (hazard_count_++ == 0) {
            first_hazard_.address = address;
            first_hazard_.access = access;
            first_hazard_.region = address < kRomStart ? Region::Io : Region::Rom;
            first_hazard_.instruction_pc = static_cast<std::uint16_t>(instruction_pc_);
        }
    }

    static void watch(WatchedWrite& watched, std::uint16_t address)
    {
        if (!watched.happened) {
            watched.happened = true;
            watched.address = address;
        }
    }

    std::array<std::uint16_t, kAddressSpaceEnd> cells_;  // the value and its marks
    const std::uint8_t* image_;
    std::uint32_t image_start_;
    std::uint32_t image_ram_length_;  // the image's bytes below C000
    std::uint64_t image_end_;
    std::size_t differing_ = 0;  // image bytes not yet in place, those from C000 up included
    bool watches_unset_;         // filled with 00: bytes nobody set carry kNeverSet
    bool image_all_set_ = false;
    bool image_unset_at_pass_ = false;
    bool read_unset_ = false;
    // Wider than an address, so that the compiler knows that its store does
    // not change the cells: it keeps the opcode it has just looked at.
    std::uint32_t instruction_pc_ = 0;
    std::uint64_t hazard_count_ = 0;
    Hazard first_hazard_;
    WatchedWrite vector_write_;
    WatchedWrite global_page_write_;
};

}  // namespace apple2

#endif
