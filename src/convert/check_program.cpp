// The check after the output file is written: the unpacker that the cruncher
// made for the Commodore 64 is run on a model of the Apple II, where C000-CFFF
// is I/O and D000-FFFF ROM, to see that it rebuilds the image and enters it.
#include <cstdio>
#include <string>

#include "apple2/verify_program.h"
#include "convert/convert.h"

namespace tailpack {

namespace {

constexpr double kAppleClockHz = 1'023'000.0;
constexpr std::uint8_t kBrk = 0x00;

}  // namespace

std::string entry_brk_warning(const ImageBuffer& image, const StagedImage& staged)
{
    if (staged.start_address < staged.load_address || staged.start_address >= staged_end(staged)) {
        return std::string();
    }
    const std::size_t at = staged.data_offset + (staged.start_address - staged.load_address);
    if (at >= image.size() || image[at] != kBrk) {
        return std::string();
    }
    char text[192];
    std::snprintf(text, sizeof text,
                  "WARNING: the program begins with BRK (00) at %04X: it would break into the monitor at once; "
                  "is a header or a wrong load address left in the image?\n",
                  staged.start_address);
    return text;
}

ExitStatus check_program(const ConvertedProgram& program, const ImageBuffer& image,
                         const StagedImage& staged)
{
    if (!program.sys_patched) {
        std::fputs("WARNING: could not verify the program: the C64 'SYS' call was not found, "
                   "so nothing was patched\n",
                   stderr);
        return StatusOk;
    }
    apple2::VerifyRequest request;
    request.program = program.data.data();
    request.program_length = program.data.size();
    request.image = image.data() + staged.data_offset;
    request.image_length = staged.data_length;
    request.load_address = staged.load_address;
    request.start_address = staged.start_address;
    const apple2::VerifyReport report = apple2::verify_program(request);

    for (const std::string& warning : report.warnings) {
        std::fprintf(stderr, "WARNING: %s\n", warning.c_str());
    }
    std::fputs(entry_brk_warning(image, staged).c_str(), stderr);
    switch (report.outcome) {
    case apple2::VerifyOutcome::CouldNotVerify:
        std::fprintf(stderr, "WARNING: could not verify the program: %s\n", report.reason.c_str());
        return StatusOk;
    case apple2::VerifyOutcome::Failed:
        std::fprintf(stderr, "Verification failed: %s.\n", report.reason.c_str());
        return StatusVerifyFailed;
    case apple2::VerifyOutcome::Verified:
        break;
    }
    // "4093 bytes at 0803-17FF", "1 byte at 0800", "0 bytes at 0800".
    char where[64];
    const unsigned long last = staged_end(staged) - 1;
    if (staged.data_length > 1) {
        std::snprintf(where, sizeof where, "%zu bytes at %04X-%04lX", staged.data_length,
                      staged.load_address, last);
    } else {
        std::snprintf(where, sizeof where, "%zu %s at %04X", staged.data_length,
                      staged.data_length == 1 ? "byte" : "bytes", staged.load_address);
    }
    std::printf("Verified: unpacks %s and enters at %04X (%llu cycles, %.1f s on a 1.023 MHz Apple II).\n",
                where, staged.start_address, static_cast<unsigned long long>(report.cycles),
                static_cast<double>(report.cycles) / kAppleClockHz);
    return StatusOk;
}

}  // namespace tailpack
