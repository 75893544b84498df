// The check before the output file is written: the unpacker that the
// cruncher made for the Commodore 64 is run on a model of the Apple II, where
// C000-CFFF is I/O and D000-FFFF ROM, to see that it rebuilds the image and
// enters it. A program that fails it is not written. One that passes is then
// followed past its entry, which can only add a warning, the last of the
// check's; after one that a wrong load address explains, the image is tried
// at the addresses the user may have meant, and the one where it runs is
// named.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "apple2/follow_program.h"
#include "apple2/machine_at_entry.h"
#include "apple2/text.h"
#include "apple2/verify_program.h"
#include "convert/check_program.h"
#include "convert/messages.h"
#include "convert/suggest_tail_address.h"
#include "mos6502/cpu6502.h"
#include "texts/fill.h"
#include "texts/message_catalogue.h"

namespace tailpack {

namespace {

constexpr std::uint64_t kAppleClockHz = 1'023'000;  // cycles a second

// An image of no bytes: nothing was staged, so nothing can be entered.
void warn_if_empty(const StagedImage& staged)
{
    if (staged.data_length == 0) {
        warning(texts::kEmptyImage);
    }
}

}  // namespace

std::string seconds_on_apple2(std::uint64_t cycles)
{
    // Two significant digits below a second (0.041, not 0.0), tenths above.
    const double seconds = static_cast<double>(cycles) / static_cast<double>(kAppleClockHz);
    char text[32];
    std::snprintf(text, sizeof text, cycles < kAppleClockHz ? "%#.2g" : "%.1f", seconds);
    return text;
}

std::string entry_brk_warning(const PlacedImage& image)
{
    const StagedImage& staged = image.placement;
    if (staged.start_address < staged.load_address || staged.start_address >= staged_end(staged)) {
        return std::string();
    }
    if (staged_bytes(image).data[staged.start_address - staged.load_address] != mos6502::kBrkOpcode) {
        return std::string();
    }
    return texts::fill(texts::kEntryBrk, {apple2::hex(staged.start_address, 4)});
}

ExitStatus check_program(const ConvertedProgram& program, const PlacedImage& image)
{
    const StagedImage& staged = image.placement;
    if (!program.sys_patched) {
        warning(texts::kNoSysNotVerified);
        warn_if_empty(staged);
        return StatusOk;
    }
    apple2::VerifyRequest request;
    request.program = program.data.data();
    request.program_length = program.data.size();
    const ByteSpan staged_data = staged_bytes(image);
    request.image = staged_data.data;
    request.image_length = staged_data.length;
    request.load_address = staged.load_address;
    request.start_address = staged.start_address;
    request.keep_machine = staged.data_length != 0;
    const apple2::VerifyReport report = apple2::verify_program(request);

    for (const std::string& text : report.warnings) {
        warning("%s", text.c_str());
    }
    const std::string brk_warning = entry_brk_warning(image);
    if (!brk_warning.empty()) {
        warning("%s", brk_warning.c_str());
    }
    switch (report.outcome) {
    case apple2::VerifyOutcome::Failed:
        error(texts::kVerificationFailed, report.reason.c_str());
        for (const std::string& line : report.clash_lines) {
            error("%s", line.c_str());
        }
        return StatusVerifyFailed;
    case apple2::VerifyOutcome::Verified: break;
    }
    warn_if_empty(staged);
    if (report.machine) {
        // The machine at the entry as it was, for trying the image at other
        // addresses after a warning.
        apple2::MachineAtEntry at_entry{report.machine->cpu,
                                        std::make_unique<apple2::MemoryMap>(*report.machine->memory),
                                        report.machine->return_address_at};
        const apple2::FollowReport follow = apple2::follow_program(*report.machine);
        if (!follow.warning.empty()) {
            warning("%s", follow_warning(follow, at_entry, image).c_str());
        }
    }
    // "4093 bytes" at "0803-17FF", "1 byte" at "0800", "0 bytes" at "0800".
    progress(texts::kVerified, apple2::byte_count(staged.data_length).c_str(),
             apple2::address_run(staged.load_address, staged.data_length).c_str(), staged.start_address,
             static_cast<unsigned long long>(report.cycles), seconds_on_apple2(report.cycles).c_str());
    return StatusOk;
}

}  // namespace tailpack
