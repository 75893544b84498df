// The check step: the converted program's unpacker is run on a model of the
// Apple II before anything is written.
#ifndef TAILPACK_CONVERT_CHECK_PROGRAM_H
#define TAILPACK_CONVERT_CHECK_PROGRAM_H

#include <cstdint>
#include <string>

#include "convert/convert_output.h"
#include "convert/exit_status.h"
#include "convert/stage_image.h"

namespace tailpack {

// Runs the converted program's unpacker on a model Apple II and reports
// whether it rebuilds the staged bytes of `image` where they were placed,
// before anything is written; then follows a program that passed past its
// entry, which can add a warning but never changes the status.
ExitStatus check_program(const ConvertedProgram& program, const PlacedImage& image);

// The time `cycles` take on a 1.023 MHz Apple II, in seconds, as the
// Verified line gives it: two significant digits below a second ("0.041"),
// tenths from there on ("2.5").
std::string seconds_on_apple2(std::uint64_t cycles);

// The warning (without "WARNING: ") for a program whose entry, inside the
// staged bytes, holds 00 (BRK); empty otherwise.
std::string entry_brk_warning(const PlacedImage& image);

}  // namespace tailpack

#endif
