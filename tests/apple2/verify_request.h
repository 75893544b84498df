// The check's request for a program and the image it must rebuild, as the
// tests and the benchmarks make it: the program loaded at 0801, the image
// wanted at `load`, entered at `start`.
#ifndef TAILPACK_TESTS_APPLE2_VERIFY_REQUEST_H
#define TAILPACK_TESTS_APPLE2_VERIFY_REQUEST_H

#include <cstdint>
#include <vector>

#include "apple2/verify_program.h"

inline apple2::VerifyRequest verify_request(const std::vector<std::uint8_t>& program,
                                            const std::vector<std::uint8_t>& image, std::uint16_t load,
                                            std::uint16_t start)
{
    apple2::VerifyRequest request;
    request.program = program.data();
    request.program_length = program.size();
    request.image = image.data();
    request.image_length = image.size();
    request.load_address = load;
    request.start_address = start;
    return request;
}

#endif
