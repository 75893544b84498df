// Applesoft output conversion. A Commodore 64 and an Apple II keep a BASIC
// program the same way, from 0801: each line is a two-byte link to the next,
// a two-byte line number and tokens. The cruncher's program is one line,
// "SYS 2061", followed by the unpacker and the crunched data; on the C64 SYS
// is token 9E, and Applesoft's CALL, which does the same, is token 8C. So the
// file minus its two-byte load address (which reading it leaves out), with
// that one token changed, is an Applesoft program that unpacks itself when
// RUN.
#include <string>
#include <utility>

#include "apple2/apple2_facts.h"
#include "apple2/text.h"
#include "convert/convert_output.h"
#include "convert/file_io.h"
#include "convert/messages.h"
#include "platform/platform.h"
#include "texts/message_catalogue.h"

namespace tailpack {

namespace {

constexpr const char* kApplesoftTail = "#fc0801";  // type FC (Applesoft BASIC), loads at 0801
constexpr const char* kNewFilePrefix = "tailpack-";
constexpr const char* kNewFileSuffix = ".tmp";
constexpr unsigned kNewFileAttempts = 100;

}  // namespace

std::string new_file_name(const std::string& output_name, unsigned long process_id, unsigned attempt)
{
    // The same folder, so that the rename is one step.
    return platform::folder_of(output_name) + kNewFilePrefix + std::to_string(process_id) +
           (attempt == 0 ? "" : "-" + std::to_string(attempt)) + kNewFileSuffix;
}

std::string make_output_name(const std::string& base_name)
{
    // The folders stay as written: where names are case-sensitive, "dist"
    // is not "DIST". Only the file's own name becomes an Apple II one.
    const std::string folder = platform::folder_of(base_name);
    std::string name = base_name.substr(folder.size());
    for (char& c : name) {
        c = c == '_' ? ' ' : apple2::upper_case(c);
    }
    return folder + name + kApplesoftTail;
}

bool patch_sys_call(ImageBuffer& data)
{
    if (data.size() <= apple2::kFirstTokenOffset || data[apple2::kFirstTokenOffset] != apple2::kC64SysToken) {
        return false;
    }
    data[apple2::kFirstTokenOffset] = apple2::kApplesoftCallToken;
    return true;
}

ConvertedProgram convert_output(ImageBuffer data)
{
    ConvertedProgram program;
    program.data = std::move(data);
    program.sys_patched = patch_sys_call(program.data);
    if (program.sys_patched) {
        progress(texts::kPatchingSys);
    } else {
        warning(texts::kNoSys);
    }
    return program;
}

ExitStatus check_output_folder(const RunSettings& settings)
{
    const std::string output_name = make_output_name(settings.base_name);
    // A name that Windows refuses (NUL.X, H*7) gets the system's words for
    // it here, as its folder's failure would.
    if (platform::is_valid_file_name(output_name) && platform::can_create_files_in(platform::folder_of(output_name))) {
        return StatusOk;
    }
    report_system_error(output_name);
    return StatusOutputCreate;
}

namespace {

// The last line of a run that wrote its program: what it wrote, and whether
// the program came out larger than the image, as the stand-in's and some
// small or already packed images do.
void report_written(const std::string& output_name, std::size_t length, std::size_t image_length)
{
    if (length > image_length) {
        progress(texts::kWroteMore, output_name.c_str(), length, image_length);
    } else {
        progress(texts::kWrote, output_name.c_str(), length);
    }
}

}  // namespace

ExitStatus write_output(const RunSettings& settings, const ConvertedProgram& program, std::size_t image_length)
{
    const std::string output_name = make_output_name(settings.base_name);
    const ByteSpan data = {program.data.data(), program.data.size()};
    // From here an interruption leaves the older file as it was.
    platform::hold_interrupts();
    for (unsigned attempt = 0; attempt < kNewFileAttempts; ++attempt) {
        // A name taken by a file of a run killed earlier is skipped.
        const std::string new_name = new_file_name(output_name, platform::process_id(), attempt);
        if (write_new_file(new_name, platform::NewFileAccess::Plain, {data}, Durability::FlushedToDisk)) {
            if (const int signal_number = platform::held_interrupt()) {
                platform::remove_unfinished_file(new_name);
                return static_cast<ExitStatus>(kSignalStatusBase + signal_number);
            }
            if (platform::replace_file(new_name, output_name)) {
                report_written(output_name, program.data.size(), image_length);
                return StatusOk;
            }
            platform::remove_unfinished_file(new_name);
            break;
        }
        if (const int signal_number = platform::held_interrupt()) {
            return static_cast<ExitStatus>(kSignalStatusBase + signal_number);
        }
        if (!platform::last_error_was_file_exists()) {
            break;
        }
    }
    report_system_error(output_name);
    return StatusOutputCreate;
}

}  // namespace tailpack
