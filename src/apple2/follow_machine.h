// The Apple II around the program, as the follow past the entry sees it: the
// memory map's RAM, whose bytes are the program's, the machine's or neither,
// and above it the I/O page and the ROM as an idle enhanced Apple IIe gives
// them (system_entry_points.h):
//   C000-C00F  read: the keyboard with no key down (bit 7 clear); written:
//              soft switches, of which those that change what RAM the CPU
//              sees (C001-C005, C008-C009) end the follow;
//   C010-C07F  the keyboard's strobe and the other switches: read as 00,
//              taken without effect;
//   C080-C08F  the language card: its two low address bits say whether its
//              RAM or the ROM is read at D000-FFFF; while its RAM is, any
//              read there ends the follow (its RAM is not modelled);
//   C090-CFFF  slot I/O and slot ROM: end the follow;
//   D000-FFFF  the ROM: of its bytes only the machine's identification,
//              FBB3 and FBC0, can be read; writes have no effect.
// A program that reads the keyboard 64 times with no other access to I/O
// between is waiting for a key, which would never come: that ends it too.
//
// It also keeps, for the follow's check of where a value came from, whether
// the instruction running has read a byte of RAM that is neither the
// program's nor the machine's; a write it makes from such a value marks
// the byte written as not the program's either.
#ifndef TAILPACK_APPLE2_FOLLOW_MACHINE_H
#define TAILPACK_APPLE2_FOLLOW_MACHINE_H

#include <cstdint>

#include "apple2/apple2_facts.h"
#include "apple2/memory_map.h"
#include "apple2/system_entry_points.h"

namespace apple2 {

// Why the machine cannot be followed further, found during an access.
enum class MachineStop : std::uint8_t { None, Rom, MemorySwitch, LanguageCard, SlotIo, KeyWait };

// Reads of the keyboard in a row, with no other I/O between, that make a
// wait for a key.
constexpr unsigned kKeyWaitReads = 64;

class FollowMachine {
public:
    FollowMachine(MemoryMap& memory, std::uint16_t return_address_at)
        : memory_(memory), return_address_at_(return_address_at)
    {
    }

    MemoryMap& memory() { return memory_; }
    std::uint16_t return_address_at() const { return return_address_at_; }

    // The program's: the image's bytes, what the unpacker or the program
    // wrote, and what Applesoft set for the CALL (the 00 at 0800 and the
    // return address on the stack); never a byte written from a value of
    // unknown origin.
    bool programs(std::uint16_t address) const
    {
        if (address >= kIoStart) {
            return false;
        }
        const std::uint16_t marks = memory_.marks(address);
        if ((marks & (kForeign | kNotWritten)) == 0) {
            return true;  // written, the common case
        }
        return (marks & kForeign) == 0 &&
               (memory_.in_image(address) || address == static_cast<std::uint16_t>(kApplesoftProgramStart - 1) ||
                address == return_address_at_ || address == static_cast<std::uint16_t>(return_address_at_ + 1));
    }
    // The program's or the machine's: a value whose origin is known.
    bool known(std::uint16_t address) const
    {
        return (address < kIoStart && (memory_.marks(address) & (kMachine | kForeign)) == kMachine) ||
               programs(address);
    }

    // The Bus of the 6502 core.
    std::uint8_t fetch(std::uint16_t address)
    {
        return address >= kIoStart ? high_read(address) : memory_.fetch(address);
    }
    std::uint8_t read(std::uint16_t address)
    {
        if (address >= kIoStart) {
            return high_read(address);
        }
        if (!known(address)) {
            read_unknown_ = true;
        }
        return memory_.read(address);
    }
    void write(std::uint16_t address, std::uint8_t value)
    {
        if (address >= kIoStart) {
            high_write(address);
            return;
        }
        memory_.write(address, value);
        if (write_unknown_ || (write_follows_read_ && read_unknown_)) {
            memory_.mark_foreign(address);
        }
    }
    void dummy_read(std::uint16_t address)
    {
        if (address >= kIoStart) {
            high_read(address);
        }
    }

    // Before an instruction: whether what it writes comes from a value of
    // unknown origin (a register's), or from what it reads (a shift or an
    // increment of memory).
    void begin_instruction(bool write_unknown, bool write_follows_read)
    {
        read_unknown_ = false;
        write_unknown_ = write_unknown;
        write_follows_read_ = write_follows_read;
    }
    bool read_unknown() const { return read_unknown_; }

    MachineStop stop() const { return stop_; }
    // True while the language card's RAM is read at D000-FFFF.
    bool card_ram_read() const { return card_ram_read_; }
    // The modelled routines' way to end the follow.
    void stop_at(MachineStop why)
    {
        if (stop_ == MachineStop::None) {
            stop_ = why;
        }
    }

private:
    std::uint8_t high_read(std::uint16_t address)
    {
        if (address < kKeyboardEnd) {
            if (++keyboard_reads_ >= kKeyWaitReads) {
                stop_at(MachineStop::KeyWait);
            }
            return 0x00;
        }
        if (address >= kRomStart) {
            if (card_ram_read_) {
                stop_at(MachineStop::LanguageCard);
            } else if (address == kMachineIdByte1) {
                return kMachineIdIIe;
            } else if (address == kMachineIdByte2) {
                return kMachineIdEnhanced;
            } else {
                stop_at(MachineStop::Rom);
            }
            return 0x00;
        }
        other_io(address);
        return 0x00;
    }

    void high_write(std::uint16_t address)
    {
        if (address >= kRomStart) {
            return;
        }
        if ((address >= kMemorySwitches && address < kMemorySwitchesEnd) ||
            (address >= kAltZpSwitches && address < kAltZpSwitchesEnd)) {
            stop_at(MachineStop::MemorySwitch);
        }
        other_io(address);
    }

    // An access to I/O other than a read of the keyboard.
    void other_io(std::uint16_t address)
    {
        keyboard_reads_ = 0;
        if (address >= kLanguageCard && address < kLanguageCardEnd) {
            // 00 and 11 read its RAM; 01 and 10 the ROM.
            const unsigned low_bits = address & 0x3u;
            card_ram_read_ = low_bits == 0x0u || low_bits == 0x3u;
        } else if (address >= kLanguageCardEnd) {
            stop_at(MachineStop::SlotIo);
        }
    }

    MemoryMap& memory_;
    std::uint16_t return_address_at_;
    MachineStop stop_ = MachineStop::None;
    unsigned keyboard_reads_ = 0;
    bool card_ram_read_ = false;
    bool read_unknown_ = false;
    bool write_unknown_ = false;
    bool write_follows_read_ = false;
};

}  // namespace apple2

#endif
