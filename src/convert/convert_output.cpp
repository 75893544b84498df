// Applesoft output conversion. A Commodore 64 and an Apple II keep a BASIC
// program the same way, from 0801: each line is a two-byte link to the next,
// a two-byte line number and tokens. The cruncher's program is one line,
// "SYS 2061", followed by the unpacker and the crunched data; on the C64 SYS
// is token 9E, and Applesoft's CALL, which does the same, is token 8C. So the
// file minus its two-byte load address, with that one token changed, is an
// Applesoft program that unpacks itself when RUN.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "convert/convert.h"
#include "convert/file_io.h"

namespace tailpack {

namespace {

constexpr std::size_t kLoadAddressLength = 2;  // skipped: the program loads at 0801 anyway
constexpr const char* kApplesoftTail = "#fc0801";  // type FC (Applesoft BASIC), loads at 0801

// Reads the program data of the cruncher output file; on failure the message
// is printed.
ExitStatus read_cruncher_output(const RunSettings& settings, ImageBuffer& data)
{
    const std::string& path = settings.temp_output_path;
    std::size_t size = 0;
    const int fd = open_regular_file(path, O_NOFOLLOW, size);
    if (fd < 0) {
        std::fputs("Could not open the second temp file.\n", stderr);
        report_system_error(path);
        return StatusTempOutputOpen;
    }
    if (size < kLoadAddressLength || size - kLoadAddressLength > apple2::kLargestProgram) {
        ::close(fd);
        if (size < kLoadAddressLength) {
            std::fprintf(stderr, "The second temp file '%s' is too short to hold a program (size %zu).\n",
                         path.c_str(), size);
        } else {
            std::fprintf(stderr,
                         "The second temp file '%s' holds %zu bytes of program data; at most %zu fit from 0801 to BFFF.\n",
                         path.c_str(), size - kLoadAddressLength, apple2::kLargestProgram);
        }
        return StatusTempOutputOpen;
    }
    data.assign(size - kLoadAddressLength, 0);
    std::uint8_t load_address[kLoadAddressLength];
    const bool read_ok = read_exactly(fd, load_address, sizeof load_address) &&
                         read_exactly(fd, data.data(), data.size());
    if (!close_after(fd, read_ok)) {
        std::fputs("Could not read the second temp file.\n", stderr);
        report_system_error(path);
        return StatusTempOutputOpen;
    }
    return StatusOk;
}

// Writes the output file whole. A file that could not be written whole is
// removed: a truncated program must not be left looking like a good one.
ExitStatus write_output(const std::string& output_name, const ImageBuffer& data)
{
    const int fd = ::open(output_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        report_system_error(output_name);
        return StatusOutputCreate;
    }
    if (!close_after(fd, write_all(fd, data.data(), data.size()))) {
        const int write_errno = errno;
        ::unlink(output_name.c_str());
        errno = write_errno;
        report_system_error(output_name);
        return StatusOutputCreate;
    }
    return StatusOk;
}

}  // namespace

std::string make_output_name(const std::string& base_name)
{
    std::string name = base_name;
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c == '_') {
            c = ' ';
        }
    }
    return name + kApplesoftTail;
}

bool patch_sys_call(ImageBuffer& data)
{
    if (data.size() <= apple2::kFirstTokenOffset || data[apple2::kFirstTokenOffset] != apple2::kC64SysToken) {
        return false;
    }
    data[apple2::kFirstTokenOffset] = apple2::kApplesoftCallToken;
    return true;
}

ExitStatus convert_output(const RunSettings& settings, ConvertedProgram& program)
{
    const std::string output_name = make_output_name(settings.base_name);
    const ExitStatus status = read_cruncher_output(settings, program.data);
    if (status != StatusOk) {
        return status;
    }
    std::printf("Got %zu bytes from the output file.\n", program.data.size());
    program.sys_patched = patch_sys_call(program.data);
    if (program.sys_patched) {
        std::printf("Located and patching the C64 'SYS' call.\n");
    } else {
        std::fputs("WARNING: C64 'SYS' call not where expected\n", stderr);
    }
    return write_output(output_name, program.data);
}

}  // namespace tailpack
