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
// is running). It also keeps the first write, outside the image, to two parts
// of RAM that a program converted for ProDOS must leave alone: the page-3
// vectors at 03D0-03FF (DOS and ProDOS entry, reset, IRQ and & vectors) and
// the ProDOS global page at BF00-BFFF.
//
// It also keeps count of the image's bytes that do not yet stand at their
// place, updated by each write into the image, so that the run loop can ask
// at no cost whether the image is in place each time control reaches the
// entry.
//
// The common accesses cost one compare: reads and fetches below C000. A write
// into the image costs two more and the count's update, and a write to the
// zero page, the stack page or 0200-03CF one more.
#ifndef TAILPACK_APPLE2_MEMORY_MAP_H
#define TAILPACK_APPLE2_MEMORY_MAP_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "apple2/apple2_facts.h"

namespace apple2 {

constexpr std::uint16_t kRomStart = 0xD000;
constexpr std::uint16_t kVectorsStart = 0x03D0;
constexpr std::uint16_t kVectorsEnd = 0x0400;  // one past the page-3 vectors
constexpr std::uint16_t kGlobalPageStart = 0xBF00;

// What a read of I/O or ROM gives. Any fixed value keeps the runs
// deterministic; such a read fails the check in any case.
constexpr std::uint8_t kUnmappedValue = 0x00;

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

// Holds the 48 KB of RAM itself, so that an access is one indexed load from
// the map; best made on the heap.
class MemoryMap {
public:
    // image (image_length bytes, kept by the caller for the map's life) is
    // what must come to stand from image_start; its own bytes' writes to the
    // watched pages are not reported. The range may run past FFFF; its bytes
    // from C000 up can never be in place. Every other byte of RAM holds fill
    // until load() or the program sets it.
    MemoryMap(const std::uint8_t* image, std::uint16_t image_start, std::size_t image_length, std::uint8_t fill)
        : image_(image),
          image_start_(image_start),
          image_end_(static_cast<std::uint64_t>(image_start) + image_length),
          image_ram_length_(bytes_below_io(image_start, image_length)),
          differing_(image_length - image_ram_length_)
    {
        ram_.fill(fill);
        for (std::uint32_t offset = 0; offset < image_ram_length_; ++offset) {
            differing_ += image_[offset] != fill;
        }
    }

    // Puts a byte in place before the run, as loading the program does.
    void load(std::uint16_t address, std::uint8_t value)
    {
        const std::uint32_t offset = address - image_start_;
        if (offset < image_ram_length_) {
            differing_ += value != image_[offset];
            differing_ -= ram_[address] != image_[offset];
        }
        ram_[address] = value;
    }

    // The Bus of the 6502 core.
    std::uint8_t fetch(std::uint16_t address) { return read(address); }
    std::uint8_t read(std::uint16_t address)
    {
        if (address < kIoStart) {
            return ram_[address];
        }
        return unmapped_read(address);
    }
    void write(std::uint16_t address, std::uint8_t value)
    {
        // Into the image, in one unsigned compare.
        const std::uint32_t offset = address - image_start_;
        if (offset < image_ram_length_) {
            const std::uint8_t wanted = image_[offset];
            differing_ += value != wanted;
            differing_ -= ram_[address] != wanted;
            ram_[address] = value;
            return;
        }
        // 0400-BEFF in one unsigned compare.
        if (static_cast<std::uint16_t>(address - kVectorsEnd) < kGlobalPageStart - kVectorsEnd) {
            ram_[address] = value;
            return;
        }
        write_elsewhere(address, value);
    }

    // True when every byte of the image stands at its place.
    bool image_in_place() const { return differing_ == 0; }

    // The address of the instruction about to run, for the hazard record.
    void set_instruction_pc(std::uint16_t pc) { instruction_pc_ = pc; }

    // RAM as it stands, for checking. Access here is not recorded.
    const std::uint8_t* ram() const { return ram_.data(); }

    std::uint64_t hazard_count() const { return hazard_count_; }
    const Hazard& first_hazard() const { return first_hazard_; }  // when hazard_count() > 0
    const WatchedWrite& vector_write() const { return vector_write_; }
    const WatchedWrite& global_page_write() const { return global_page_write_; }

private:
    static std::uint32_t bytes_below_io(std::uint16_t start, std::size_t length)
    {
        if (start >= kIoStart) {
            return 0;
        }
        const std::size_t room = kIoStart - start;
        return static_cast<std::uint32_t>(length < room ? length : room);
    }

    // Writes below 0400, from BF00 up, and outside RAM.
    void write_elsewhere(std::uint16_t address, std::uint8_t value)
    {
        if (address >= kIoStart) {
            record_hazard(address, Access::Write);
            return;
        }
        ram_[address] = value;
        if (address >= kGlobalPageStart) {
            watch(global_page_write_, address);
        } else if (address >= kVectorsStart && address < kVectorsEnd) {
            watch(vector_write_, address);
        }
    }

    std::uint8_t unmapped_read(std::uint16_t address)
    {
        record_hazard(address, Access::Read);
        return kUnmappedValue;
    }

    void record_hazard(std::uint16_t address, Access access)
    {
        if (hazard_count_++ == 0) {
            first_hazard_.address = address;
            first_hazard_.access = access;
            first_hazard_.region = address < kRomStart ? Region::Io : Region::Rom;
            first_hazard_.instruction_pc = instruction_pc_;
        }
    }

    void watch(WatchedWrite& watched, std::uint16_t address)
    {
        if (!watched.happened && (address < image_start_ || address >= image_end_)) {
            watched.happened = true;
            watched.address = address;
        }
    }

    std::array<std::uint8_t, kIoStart> ram_;
    const std::uint8_t* image_;
    std::uint32_t image_start_;
    std::uint64_t image_end_;
    std::uint32_t image_ram_length_;  // the image's bytes below C000
    std::size_t differing_;           // image bytes not yet in place, those from C000 up included
    std::uint16_t instruction_pc_ = 0;
    std::uint64_t hazard_count_ = 0;
    Hazard first_hazard_;
    WatchedWrite vector_write_;
    WatchedWrite global_page_write_;
};

}  // namespace apple2

#endif
